"""Stand-in for the host's in-pack overlay controller (the badges drawn on the
cards of a draft pack)."""


class PicklightController:
    def __init__(self):
        self.enabled = True

    def set_enabled(self, flag):
        self.enabled = bool(flag)
