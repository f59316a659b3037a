// Stands in for resource:///org/gnome/shell/misc/config.js.
export const PACKAGE_VERSION = '45.0';
