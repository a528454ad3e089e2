"""Stand-in for the host's anchor controller, which keeps the overlay pinned
to the game client's window."""


class AnchorController:
    def __init__(self):
        self.anchor_enabled = True
        self.show_in_background = False
        self.hide_sidebar_in_draft = False
        self.collapsed = False

    def set_anchor_enabled(self, flag):
        self.anchor_enabled = flag

    def set_show_in_background(self, flag):
        self.show_in_background = flag

    def set_hide_sidebar_in_draft(self, flag):
        self.hide_sidebar_in_draft = flag

    def set_collapsed(self, flag):
        self.collapsed = flag
