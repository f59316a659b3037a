// Stands in for resource:///org/gnome/shell/ui/background.js.
export class BackgroundManager {}
