// The field editor.
