"""Stand-in for the host's branding module."""
__version__ = "0.1.0"

PRODUCT_NAME = "Quorvane"
TAGLINE = "Your quiet second seat at the MTGO table"
WEBSITE_URL = "https://quorvane.example/"
SUPPORT_URL = "https://quorvane.example/support"
