// Stands in for resource:///org/gnome/shell/ui/main.js: the build only
// reaches its members once enabled inside a shell.
export const layoutManager = null;
