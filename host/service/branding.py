"""Stand-in for the host's branding module: the product's name, version and
web addresses."""
__version__ = "0.1.0"

APP_NAME = "Quorvane"
APP_TAGLINE = "Your quiet second seat at the MTGO table"
APP_WEBSITE = "https://quorvane.example/"
APP_TERMS_URL = "https://quorvane.example/terms"
APP_PRIVACY_URL = "https://quorvane.example/privacy"
