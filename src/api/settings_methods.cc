// Settings, consent and application info: the pages read and change the
// user's settings and see the change take effect at once, record the
// acceptance of the terms of use, and show the product's name and logos.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/bridge.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/web_address.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// Keys that belong to the sign-in and telemetry services: a page neither
// reads the token nor writes any of them through the settings.
constexpr const char* kSecretKey = "auth_token";
constexpr const char* kServiceOwnedKeys[] = {"auth_token", "auth_email", "auth_validated_at", "user_anon_id"};

// The display flags the overlay page re-renders on "settings-changed", in the
// order of the event's payload.
constexpr const char* kDisplayKeys[] = {"show_stars", "show_wr", "show_wheel", "show_art", "hover_preview"};

struct AnchorSwitch {
  const char* key;
  const char* setter;
};
constexpr AnchorSwitch kAnchorSwitches[] = {
    {"anchor_enabled", "set_anchor_enabled"},
    {"show_in_background", "set_show_in_background"},
    {"hide_sidebar_in_draft", "set_hide_sidebar_in_draft"},
};

// A page's links may be plain http as well as https.
constexpr qv::WebSchemes kLinkSchemes = qv::WebSchemes::http_or_https;

std::string repr_of(py::handle value) { return py::str(py::repr(value)); }

py::object settings_of(py::handle self) {
  py::object cfg = self.attr("_cfg");
  if (!cfg.is_none()) return cfg;
  return qv::call(module_attr("load_config"));
}

// What a page is given of the settings: a shallow copy without the sign-in token.
py::dict page_copy(py::handle cfg) {
  py::dict copy;
  if (PyDict_Merge(copy.ptr(), cfg.ptr(), 1) < 0) throw py::error_already_set();
  if (PyDict_DelItemString(copy.ptr(), kSecretKey) < 0) {
    if (!PyErr_ExceptionMatches(PyExc_KeyError)) throw py::error_already_set();
    PyErr_Clear();
  }
  return copy;
}

bool is_service_owned(py::handle key) {
  if (!PyUnicode_Check(key.ptr())) return false;
  for (const char* owned : kServiceOwnedKeys)
    if (PyUnicode_CompareWithASCIIString(key.ptr(), owned) == 0) return true;
  return false;
}

bool flag(py::handle cfg, const char* key) { return qv::is_truthy(qv::get_or_none(cfg, key)); }

void apply_opacity(py::handle self, py::handle cfg) {
  qv::run_guarded("[api] opacity apply failed: ", [&] {
    py::object set_window_opacity = sibling("win32").attr("set_window_opacity");
    py::object hwnd = qv::call_method(self, "_get_hwnd");
    if (!qv::is_truthy(hwnd)) return;  // the overlay is not up yet: the saved value applies later
    py::object stored = qv::get_or_none(cfg, "opacity");
    py::object opacity = qv::is_truthy(stored) ? py::object(qv::py_float(stored)) : py::object(py::float_(1.0));
    qv::call(set_window_opacity, hwnd, opacity);
  });
}

// The deck state's local player follows the settings' username, when that is a name.
void apply_local_player(py::handle self, py::handle cfg) {
  py::object deck_state = self.attr("deck_state");
  if (deck_state.is_none()) return;
  py::object username = qv::get_or_none(cfg, "username");
  if (!PyUnicode_Check(username.ptr())) return;  // no name, or not a name at all
  py::str name = qv::str_strip(username);
  if (PyUnicode_GetLength(name.ptr()) == 0) return;
  py::object current = deck_state.attr("local_player");
  if (qv::py_compare(name, current, Py_NE)) qv::call_method(deck_state, "set_local_player", name);
}

// The settings are saved as UTF-8 text, which has no bytes for a lone
// surrogate: a save holding one would fail, and go on failing for every
// service that saves the shared dictionary after it. Text anywhere in `sent`,
// keys included and at any depth, is encoded here first, before any of it goes
// into the settings, and the first that cannot be raises the save's own
// UnicodeEncodeError. Containers are walked from a stack of strong
// references, each once, so neither deep nor circular values can exhaust the C
// stack or loop.
void refuse_unwritable_text(const py::object& sent) {
  std::vector<py::object> pending{sent};
  std::vector<py::object> walked;  // held, so no address seen below is reused meanwhile
  std::unordered_set<PyObject*> seen;
  while (!pending.empty()) {
    py::object value = std::move(pending.back());
    pending.pop_back();
    PyObject* o = value.ptr();
    if (PyUnicode_Check(o)) {
      qv::utf8_view(value);  // raises for text with no UTF-8 form
      continue;
    }
    bool mapping = PyDict_Check(o);
    if (!mapping && !PyList_Check(o) && !PyTuple_Check(o)) continue;
    if (!seen.insert(o).second) continue;
    walked.push_back(value);
    if (mapping) {
      for (auto& [key, item] : qv::items_snapshot(value)) {
        pending.push_back(std::move(key));
        pending.push_back(std::move(item));
      }
    } else {
      for (py::handle item : qv::list_snapshot(value)) pending.push_back(py::reinterpret_borrow<py::object>(item));
    }
  }
}

py::object save_settings(py::object self, py::object settings) {
  py::object cfg = qv::call_method(self, "_config");
  // A null or non-dictionary request merges nothing and has none of the keys below.
  py::dict sent = PyDict_Check(settings.ptr()) ? py::dict(settings) : py::dict();
  refuse_unwritable_text(sent);
  for (const auto& [key, value] : qv::items_snapshot(sent)) {
    if (is_service_owned(key)) continue;
    if (PyObject_SetItem(cfg.ptr(), key.ptr(), value.ptr()) < 0) throw py::error_already_set();
  }
  qv::call(module_attr("save_config"), cfg);

  auto sent_has = [&](const char* key) { return sent.contains(key); };
  if (sent_has("opacity")) apply_opacity(self, cfg);
  py::object anchor = self.attr("_anchor");
  if (!anchor.is_none()) {
    for (const AnchorSwitch& s : kAnchorSwitches)
      if (sent_has(s.key)) qv::call_method(anchor, s.setter, py::bool_(flag(cfg, s.key)));
  }
  py::object picklight = self.attr("_picklight");
  if (!picklight.is_none() && sent_has("picklight_overlay_enabled"))
    qv::call_method(picklight, "set_enabled", py::bool_(flag(cfg, "picklight_overlay_enabled")));
  apply_local_player(self, cfg);
  qv::call_method(self, "_broadcast_settings", cfg);
  return page_copy(cfg);
}

void broadcast_settings(py::object self, py::object cfg) {
  py::object window = self.attr("_window");
  if (window.is_none()) return;
  qv::run_guarded("[api] settings broadcast failed: ", [&] {
    py::dict payload;
    for (const char* key : kDisplayKeys) payload[key] = qv::get_or_none(cfg, key);
    std::string json = py::str(py::module_::import("json").attr("dumps")(payload));
    qv::call_method(window, "evaluate_js", "window.eventBus && eventBus.emit('settings-changed', " + json + ")");
  });
}

void accept_terms(py::object self, py::object version) {
  py::object cfg = qv::call_method(self, "_config");
  bool named = PyUnicode_Check(version.ptr()) && PyUnicode_GetLength(version.ptr()) > 0;
  py::object accepted = named ? version : module_attr("CURRENT_TERMS_VERSION");
  refuse_unwritable_text(accepted);
  cfg[py::str("consent_version_accepted")] = accepted;
  qv::call(module_attr("save_config"), cfg);
}

bool needs_consent(py::object self) {
  py::object accepted = qv::get_or_none(qv::call_method(self, "_config"), "consent_version_accepted");
  py::object current = module_attr("CURRENT_TERMS_VERSION");
  return qv::py_compare(accepted, current, Py_NE);
}

py::dict app_info(py::object) {
  py::dict info;
  info["name"] = module_attr("APP_NAME");
  info["version"] = module_attr("__version__");
  info["tagline"] = module_attr("APP_TAGLINE");
  info["website"] = module_attr("APP_WEBSITE");
  info["terms_url"] = module_attr("APP_TERMS_URL");
  info["privacy_url"] = module_attr("APP_PRIVACY_URL");
  info["current_terms_version"] = module_attr("CURRENT_TERMS_VERSION");
  return info;
}

// Only web addresses that name a host go to the browser (web_address.h): a
// page must not be able to make the system open local files or programs.
void open_url(py::object, py::object url) {
  if (!qv::is_truthy(url)) return;
  qv::run_guarded("[api] open_url failed: ", [&] {
    if (!PyUnicode_Check(url.ptr())) throw py::type_error("the address is not text");
    std::optional<std::string_view> address = qv::utf8_or_nothing(url);
    if (!address) {
      throw py::value_error(std::string(qv::describe(qv::WebAddressRefusal::unsendable, kLinkSchemes)) + ": " +
                            repr_of(url));
    }
    qv::WebAddressRefusal refusal = qv::web_address_refusal(*address, kLinkSchemes);
    if (refusal == qv::WebAddressRefusal::scheme)
      throw py::value_error("only http and https addresses are opened, not " + repr_of(url));
    if (refusal != qv::WebAddressRefusal::none)
      throw py::value_error(std::string(qv::describe(refusal, kLinkSchemes)) + ": " + repr_of(url));
    qv::call_method(py::module_::import("webbrowser"), "open", url);
  });
}

}  // namespace

void add_settings_methods(py::dict& ns) {
  add_method(ns, "_config", "", [](py::object self) { return settings_of(self); });
  add_method(ns, "get_config", "", [](py::object self) { return page_copy(qv::call_method(self, "_config")); });
  add_method(ns, "save_settings", "settings", &save_settings, py::arg("settings"));
  add_method(ns, "_broadcast_settings", "cfg", &broadcast_settings, py::arg("cfg"));
  add_method(ns, "accept_terms", "version", &accept_terms, py::arg("version"));
  add_method(ns, "needs_consent", "", &needs_consent);
  add_method(ns, "get_app_info", "", &app_info);
  add_method(ns, "get_logo", "", [](py::object self) { return self.attr("_logo_uri"); });
  add_method(ns, "get_mtgo_logo", "", [](py::object self) { return self.attr("_mtgo_logo_uri_cache"); });
  add_method(ns, "open_url", "url", &open_url, py::arg("url"));
}

}  // namespace qv::api
