"""Demo section of the constructed archetype index: a stand-in backend on
127.0.0.1 serves a small made-up Modern index over the demo card set; the
section fetches it (the second call is answered from the day-long cache),
names the archetype of a simulated constructed opponent from their casts,
and prints the label, the census and the expected sideboard the bridge would
hand to the sideboard planner."""
import json
import os
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from service import paths

FORMAT = "modern"


def _card(name, copies, presence):
    return {"n": name, "c": copies, "p": presence}


# Made-up archetypes over the demo card set (names in lower case, as the
# backend publishes them).
INDEX = {"format": "Modern", "archetypes": [
    {"name": "Boros Blitz",
     "signature": [{"n": "banner of embers", "w": 1.0}, {"n": "emberline lancer", "w": 0.6},
                   {"n": "searing bolt", "w": 0.3}],
     "main": [_card("cinder whelp", 4, 100), _card("ashfield raider", 4, 95), _card("emberline lancer", 3, 80),
              _card("banner of embers", 4, 90), _card("dawnrail squire", 4, 70), _card("searing bolt", 4, 100),
              _card("battle fervor", 2, 55), _card("mountain", 10, 100), _card("plains", 6, 100)],
     "side": [_card("shatterclap", 2, 70), _card("hallowed bulwark", 2, 40), _card("ashstorm", 1, 20)]},
    {"name": "Dimir Control",
     "signature": [{"n": "drowned oracle", "w": 1.0}, {"n": "wavecrest denial", "w": 0.8},
                   {"n": "hollowing curse", "w": 0.5}],
     "main": [_card("quiet refusal", 4, 100), _card("wavecrest denial", 3, 90), _card("final whisper", 4, 100),
              _card("hollowing curse", 2, 75), _card("drowned oracle", 4, 85), _card("deepcurrent study", 3, 80),
              _card("lich of the lowfen", 2, 65), _card("leviathan of the sound", 1, 50),
              _card("island", 11, 100), _card("swamp", 10, 100)],
     "side": [_card("plague tide", 2, 80), _card("withering gloom", 3, 60), _card("tidal rebuke", 2, 30)]},
]}

# What the simulated opponent cast in game one: a catalogue id or a name.
OPPONENT_CASTS = [
    {"name": "Quiet Refusal", "colors": "U"},
    {"name": "Drowned Oracle", "colors": "UB"},
    {"name": "Final Whisper", "colors": "B"},
    {"name": "Island", "colors": ""},
    {"name": "Hollowing Curse", "colors": "B"},
    {"name": "#12345", "colors": ""},
]


def _say(*parts):
    print("[fieldlens]", *parts, flush=True)


def _serve(index):
    """A backend answering GET /api/archetype-index/Modern; returns the server."""
    body = json.dumps(index).encode("utf-8")

    class Handler(BaseHTTPRequestHandler):
        def do_GET(self):
            found = self.path == "/api/archetype-index/Modern"
            self.send_response(200 if found else 404)
            self.send_header("Content-Type", "application/json")
            self.end_headers()
            self.wfile.write(body if found else b"{}")

        def log_message(self, format, *args):
            _say("backend:", format % args)

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, name="demo-backend", daemon=True).start()
    return server


def finish(host):
    from service import fieldlens

    # The host creates the configuration directory; the module never does.
    os.makedirs(paths._user_config_dir(), exist_ok=True)
    server = _serve(INDEX)
    saved_url = fieldlens.INDEX_URL
    fieldlens.INDEX_URL = f"http://127.0.0.1:{server.server_address[1]}/api/archetype-index/{{fmt}}"
    try:
        index = fieldlens.fetch_format_index(FORMAT)
        _say(f"index of {FORMAT!r}: {len(index['archetypes'])} archetypes, cached in",
             os.path.basename(fieldlens._cache_path("Modern")))
        fieldlens.fetch_format_index(FORMAT)  # fresh for a day: no second request
        # The stand-in backend has no Legacy index; said first, so that the
        # module's failure line reads as the example it is.
        print("[demo:fieldlens] the stand-in backend serves no Legacy index, on purpose: the failure line "
              "that follows is expected and shows how a missing index is reported", flush=True)
        fieldlens.fetch_format_index("Legacy")
    finally:
        fieldlens.INDEX_URL = saved_url
        server.shutdown()
        server.server_close()

    match = fieldlens.identify_from_observed(OPPONENT_CASTS, index)
    if not match:
        _say("opponent: no archetype identified")
        return
    _say(f"opponent: {match['name']} ({round(match['confidence'] * 100)}%), "
         f"confidence {match['confidence']}, from {', '.join(match['matched'])}")
    census = fieldlens.census_from_entry(match["entry"])
    _say(f"census: {census['cards_observed']} cards, {census['creatures']} creatures, "
         f"{census['removal_seen']} removal, average mana value {census['avg_cmc']}, "
         f"colours {census['top_colors'] or '?'}, bombs {', '.join(census['bombs']) or 'none'}")
    for card in fieldlens.expected_sideboard(match["entry"]):
        _say(f"expect from the sideboard: {card['name']} ({card['c']}x in {card['p']}% of lists)")
