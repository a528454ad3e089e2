"""Quorvane's service package, as the host application lays it out."""
