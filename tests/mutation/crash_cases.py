"""Hand-made hostile calls, each aimed at one place where a module reads a
container that a call into Python can change under it. Each function makes
its call once; an exception is an answer, a crash is the fault."""
from service import _demo_data, poolwright, swapwise

from call_shapes import _CARD_RECORDS, _PAIRS, _PICKS, _RATINGS, fresh


def _draft():
    picks = list(_PICKS)
    index = {cid: fresh(_CARD_RECORDS[cid]) for cid in picks}
    return picks, index


def lookup_clears_the_picks():
    picks, index = _draft()

    def lookup_local(cid):
        picks.clear()
        return index.get(cid)

    poolwright.lookup_local = lookup_local
    poolwright.suggest_deck(picks, None)


class Clearing:
    """A number that empties a container when it is read as one."""

    def __init__(self, container, value):
        self.container, self.value = container, value

    def __index__(self):
        self.container.clear()
        return self.value

    def __float__(self):
        self.container.clear()
        return float(self.value)


def pick_index_clears_the_picks():
    picks, index = _draft()
    poolwright.lookup_local = index.get
    picks[0] = Clearing(picks, picks[0])
    poolwright.suggest_deck(picks, None)


class SideDroppingList(list):
    def __bool__(self):
        self.suggestion.pop("side", None)
        return True


def side_truth_drops_the_side():
    picks, index = _draft()
    poolwright.lookup_local = index.get
    suggestion = poolwright.suggest_deck(picks, _RATINGS)
    side = SideDroppingList(suggestion["side"])
    side.suggestion = suggestion
    suggestion["side"] = side
    del side
    poolwright.format_deck_text(suggestion)


class SelfRemovingTable(dict):
    def __len__(self):
        self.owner.pop(self.pair, None)
        return dict.__len__(self)


def pair_table_length_removes_itself():
    picks, index = _draft()
    poolwright.lookup_local = index.get
    pairs = {}
    for pair, table in _PAIRS.items():
        pairs[pair] = SelfRemovingTable(fresh(table))
        pairs[pair].owner, pairs[pair].pair = pairs, pair
    poolwright.suggest_deck(picks, _RATINGS, pairs)


class NameDroppingKey(str):
    """A key that collides with "is_creature", which the record lacks: the
    look-up for it compares with this key, which drops the record's name,
    read just before."""

    def __eq__(self, other):
        self.record.pop("name", None)
        return False

    def __hash__(self):
        return hash("is_creature")


def record_key_drops_the_name():
    picks, index = _draft()
    poolwright.lookup_local = index.get
    for record in index.values():
        key = NameDroppingKey("decoy")
        key.record = record
        record.pop("is_creature")
        record[key] = None
        del key
    poolwright.suggest_deck(picks, _RATINGS)


def row_rate_clears_the_rows():
    picks, index = _draft()
    poolwright.lookup_local = index.get
    rows = poolwright._resolve_picks(picks, _RATINGS["cards"])
    for row in rows:
        row["wr"] = Clearing(rows, float(row["wr"]))
    poolwright._build_main_smart(rows)


def _opponent_table():
    table = fresh(_PAIRS["WU"])
    cards = table["cards"]
    for row in cards.values():
        if isinstance(row, dict) and "gih_wr" in row:
            row["gih_wr"] = Clearing(cards, float(row["gih_wr"]))
    return table


def _use_the_demo_card_store():
    from service import quillbook, rulesleaf
    for name in ("lookup_local", "lookup_by_name"):
        setattr(swapwise, name, getattr(quillbook, name))
    swapwise.get_cached_meta = rulesleaf.get_cached_meta
    swapwise.prefetch_async = rulesleaf.prefetch_async


def opponent_rate_clears_the_table_in_advice():
    _use_the_demo_card_store()
    swapwise.suggest_sideboard(_demo_data.main_deck(), _demo_data.sideboard(), _demo_data.opponent_plays(),
                               _RATINGS, opp_arch_ratings=_opponent_table())


def opponent_rate_clears_the_table_in_expectations():
    _use_the_demo_card_store()
    swapwise._expect_list(_opponent_table(), _demo_data.opponent_plays(), 4)


CASES = {
    "poolwright.suggest_deck: lookup_local clears the picks": lookup_clears_the_picks,
    "poolwright.suggest_deck: a pick's __index__ clears the picks": pick_index_clears_the_picks,
    "poolwright.format_deck_text: the side list's __bool__ drops 'side'": side_truth_drops_the_side,
    "poolwright.suggest_deck: a pair table's __len__ removes it from the pairs": pair_table_length_removes_itself,
    "poolwright.suggest_deck: a record key's __eq__ drops 'name'": record_key_drops_the_name,
    "poolwright._build_main_smart: a row's wr.__float__ clears the rows": row_rate_clears_the_rows,
    "swapwise.suggest_sideboard: an opponent gih_wr.__float__ clears the table": opponent_rate_clears_the_table_in_advice,
    "swapwise._expect_list: an opponent gih_wr.__float__ clears the table": opponent_rate_clears_the_table_in_expectations,
}
