// The extension module service.auth: the sign-in manager `AuthManager`, a
// plain Python class whose methods are written here. Its state lives in the
// instance's attributes (a threading.Lock, threading.Events, the flow fields,
// the cached profile); its threads are daemon threading.Threads running the
// loops below. The lock is never held across a request, the browser, a join,
// a wait or a listener call; waits are Event waits with the GIL released.
// What each event does to a flow, the poll interval and the account refresh's
// outcomes are decided in the core (flow_transitions.h, poll_interval.h,
// account_refresh.h); this file keeps the fields and does the Python work.
//
// Each started device flow has a number (`_flow_generation`), raised under
// the lock whenever a flow starts, is replaced, is cancelled or is ended by a
// sign-out. A poller acts on an answer only while its number is still the
// current one, so a poller left over from an earlier flow can never store a
// token or change the state.
#include <pybind11/pybind11.h>

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "auth/account_refresh.h"
#include "auth/device_flow.h"
#include "auth/flow_transitions.h"
#include "auth/poll_interval.h"
#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/backend_address.h"
#include "common/finally.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/event_wait.h"
#include "common/python/guarded_step.h"
#include "common/python/held_lock.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/plain_class.h"
#include "common/python/finite_json.h"
#include "common/python/http.h"
#include "common/python/print.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sign_in_answers.h"
#include "common/python/signed_function.h"
#include "common/python/standard_modules.h"
#include "common/python/thread_start.h"
#include "common/time_text.h"
#include "common/python/wall_clock.h"
#include "common/web_address.h"

namespace py = pybind11;
using namespace qv::auth;

namespace {

// The module's constants, read at each use so that the host and tests can
// replace them.
qv::ModuleAttrs g_attrs;

// What the manager's calls use besides the HTTP code's modules (time: the wall
// clock), imported with the module.
constexpr const char* kStandardModules[] = {"json", "threading", "time", "urllib.request", "webbrowser"};

void require_text(py::handle value, const char* subject) {
  qv::require_str(value, subject, "str", qv::Subclasses::accepted);
}

void require_dict(py::handle value, const char* subject) {
  qv::require_dict(value, subject, "dict", qv::Subclasses::accepted);
}

bool truthy(py::handle value) { return qv::is_truthy(value); }

// mapping.get(key, "")
py::object get_or_empty(py::handle mapping, const char* key) { return qv::get_or(mapping, key, py::str("")); }


py::str time_text_now() { return qv::to_text(qv::format_utc(qv::utc_now())); }

py::object lock_of(py::handle self) { return self.attr("_lock"); }

// ---------------------------------------------------------------- flow number

long long flow_generation(py::handle self) { return self.attr("_flow_generation").cast<long long>(); }

// Ends the current flow's right to act. Lock held.
long long next_flow_generation(py::handle self) {
  long long next = flow_generation(self) + 1;
  self.attr("_flow_generation") = next;
  return next;
}

// What a poller owns: its stop signal and the number of its flow; for a
// poller that a start made, the start's signal that its own update was told
// (`start_told`).
struct FlowTicket {
  py::object stop;
  long long generation = 0;
  py::object start_told;
};

bool is_current(py::handle self, const FlowTicket& ticket) { return flow_generation(self) == ticket.generation; }

// ---------------------------------------------------------------- flow state

// The state `_flow_state` names; nullopt for a text no state has (or no text).
std::optional<FlowState> flow_state(py::handle self) {
  py::object name = self.attr("_flow_state");
  if (!PyUnicode_Check(name.ptr())) return std::nullopt;
  std::optional<std::string_view> text = qv::utf8_or_nothing(name);
  if (!text) return std::nullopt;
  return qv::flow_state_named(*text);
}

// Applies what `event` does to the flow's fields; `detail` is the failure's
// text for the events whose error carries one. Lock held.
void apply_flow_event(py::handle self, FlowEvent event, py::handle detail = py::handle()) {
  FlowChange change = flow_change(flow_state(self), event);
  if (change.state) self.attr("_flow_state") = qv::flow_state_text(*change.state);
  if (change.clears_codes) {
    self.attr("_flow_user_code") = "";
    self.attr("_flow_device_code") = "";
    self.attr("_flow_verification_uri") = "";
  }
  if (change.clears_deadline) self.attr("_flow_deadline") = 0.0;
  if (change.error) {
    py::str error = qv::to_text(*change.error);
    self.attr("_flow_error") = change.error_adds_detail ? py::object(error + detail) : py::object(error);
  }
}

// ---------------------------------------------------------------- status views

py::dict device_flow_status(py::object self) {
  qv::HeldLock hold(lock_of(self));
  py::dict status;
  status["state"] = self.attr("_flow_state");
  status["user_code"] = self.attr("_flow_user_code");
  status["verification_uri"] = self.attr("_flow_verification_uri");
  double deadline = qv::py_float_value(self.attr("_flow_deadline"));
  double left = whole_seconds_left(deadline, qv::wall_clock_now());
  status["expires_in"] = qv::steal_or_throw(PyLong_FromDouble(left));
  status["error"] = self.attr("_flow_error");
  return status;
}

py::dict signed_in_status(py::object self) {
  qv::HeldLock hold(lock_of(self));
  py::object profile = self.attr("_profile");
  if (!truthy(profile) || !truthy(qv::get_or_none(self.attr("config"), "auth_token"))) return qv::signed_out_status();
  py::dict status;
  status["signed_in"] = true;
  status["email"] = get_or_empty(profile, "email");
  status["validated_at"] = qv::get_or_none(profile, "validated_at");
  status["stale"] = truthy(qv::get_or(profile, "stale", py::bool_(false)));
  return status;
}

py::dict profile(py::object email, py::object validated_at, bool stale) {
  py::dict p;
  p["email"] = std::move(email);
  p["validated_at"] = std::move(validated_at);
  p["stale"] = stale;
  return p;
}

py::object get_token(py::object self) {
  qv::HeldLock hold(lock_of(self));
  py::object token = get_or_empty(self.attr("config"), "auth_token");
  if (!truthy(token)) return py::str("");
  require_text(token, "the stored token");
  return token;
}

// ---------------------------------------------------------------- listeners

void emit(py::object self, py::object event, py::object payload) {
  require_text(event, "event");
  require_dict(payload, "payload");
  // A copy, held while the listeners run: one may register another.
  py::list listeners = qv::list_snapshot(self.attr("_listeners"));
  for (py::handle fn : listeners) {
    qv::run_or_recover([&] { qv::call(fn, event, payload); }, [&](const qv::StepFailure& failure) {
      // A listener whose text form fails still lets the others run.
      qv::run_quietly([&] { qv::print_line(py::str("[auth] listener {} raised: {}").format(fn, failure.text())); });
    });
  }
}

void emit_flow_update(py::object self) {
  qv::call_method(self, "_emit", "auth-flow-update", qv::call_method(self, "device_flow_status"));
}

// ---------------------------------------------------------------- backend requests

py::object http_call(py::object, py::object req) {
  qv::HttpRequest request;
  request.url = qv::text_of(req.attr("full_url"));
  request.method = qv::text_of(req.attr("get_method")());
  for (py::handle item : req.attr("header_items")()) {
    py::object pair = py::reinterpret_borrow<py::object>(item);  // (name, value), as header_items() gives
    request.headers.emplace_back(qv::text_of(pair[py::int_(0)]), qv::text_of(pair[py::int_(1)]));
  }
  py::object data = req.attr("data");
  if (!data.is_none()) request.body = std::string(py::bytes(data));
  request.timeout_s = g_attrs.number("HTTP_TIMEOUT_S");
  request.max_answer_bytes = g_attrs.integer(qv::kMaxAnswerBytesName);

  // A redirect is not followed, so its body is no answer of the backend's.
  qv::HttpResponse response = qv::send_http(request, 300);

  py::object answer;
  try {
    py::object text = qv::to_text(response.body);
    answer = qv::parse_finite_json(text);
  } catch (py::error_already_set& e) {
    if (!qv::is_ordinary_error(e)) throw;
    std::string message = "non-JSON response: " + qv::exception_text(e).cast<std::string>();
    py::raise_from(e, PyExc_RuntimeError, message.c_str());
    throw py::error_already_set();
  }
  if (answer.is_none() || PyDict_Check(answer.ptr())) return answer;
  const char* kind = PyList_Check(answer.ptr())     ? "array"
                     : PyUnicode_Check(answer.ptr()) ? "string"
                     : PyBool_Check(answer.ptr())    ? "boolean"
                                                     : "number";
  std::string expected = std::string("expected a JSON object, got ") + kind;
  PyErr_SetString(PyExc_TypeError, expected.c_str());
  py::error_already_set cause;
  py::raise_from(cause, PyExc_RuntimeError, ("non-JSON response: " + expected).c_str());
  throw py::error_already_set();
}

py::object urllib_request(py::object url, py::object data, py::dict headers, const char* method) {
  py::object request = py::module_::import("urllib.request").attr("Request");
  return request(url, py::arg("data") = data, py::arg("headers") = headers, py::arg("method") = method);
}

py::object http_post(py::object self, py::object path, py::object fields) {
  require_text(path, "path");
  require_dict(fields, "fields");
  py::object body = py::module_::import("json").attr("dumps")(fields).attr("encode")("utf-8");
  py::dict headers;
  headers["Accept"] = "application/json";
  headers["Content-Type"] = "application/json";
  py::object request = urllib_request(g_attrs.get("AUTH_API_BASE") + path, body, headers, "POST");
  return qv::call_method(self, "_http_call", request);
}

py::object http_get(py::object self, py::object path, py::object token) {
  require_text(path, "path");
  require_text(token, "token");
  py::dict headers;
  headers["Accept"] = "application/json";
  if (truthy(token)) headers["Authorization"] = py::str("Bearer ") + token;
  py::object request = urllib_request(g_attrs.get("AUTH_API_BASE") + path, py::none(), headers, "GET");
  return qv::call_method(self, "_http_call", request);
}

// ---------------------------------------------------------------- storing and ending a sign-in

// Stores a sign-in under the lock. With a ticket, only while that poller's
// flow is current, and the flow is marked approved in the same hold. Returns
// whether it stored. A failing save function passes its error on, with the
// three keys already set in memory.
bool store_sign_in(py::object self, py::object token, py::object email, const FlowTicket* ticket) {
  require_text(token, "token");
  require_text(email, "email");
  py::str stamp = time_text_now();
  qv::HeldLock hold(lock_of(self));
  if (ticket && !is_current(self, *ticket)) return false;
  py::object config = self.attr("config");
  config["auth_token"] = token;
  config["auth_email"] = email;
  config["auth_validated_at"] = stamp;
  qv::call_method(self, "save_config", config);
  self.attr("_profile") = profile(email, stamp, false);
  if (ticket) apply_flow_event(self, FlowEvent::kApproved);
  return true;
}

void save_token(py::object self, py::object token, py::object email) { store_sign_in(self, token, email, nullptr); }

bool token_unchanged(py::handle self, py::handle sent) {
  return qv::get_or_none(self.attr("config"), "auth_token").equal(sent);
}

// Whether `change` still goes ahead: for one that rests on the token its
// request sent, only while the stored token is still that one. Lock held.
bool goes_ahead(py::handle self, AccountChange change, py::handle sent_token) {
  return !needs_the_sent_token(change) || token_unchanged(self, sent_token);
}

// Signs out: stops a flow under way, removes the sign-in from the settings,
// saves, forgets the profile and tells the listeners. A sign-out for a
// rejected token (`sent_token`) that no longer goes ahead changes nothing and
// returns the current status.
py::object sign_out(py::object self, AccountChange cause, py::handle sent_token = py::handle()) {
  bool still_signed_in = true;
  {
    qv::HeldLock hold(lock_of(self));
    still_signed_in = goes_ahead(self, cause, sent_token);
    if (still_signed_in) next_flow_generation(self);
  }
  if (!still_signed_in) return qv::call_method(self, "signed_in_status");
  qv::call_method(self, "_stop_flow_thread");
  {
    qv::HeldLock hold(lock_of(self));
    still_signed_in = goes_ahead(self, cause, sent_token);
    if (still_signed_in) {
      py::object config = self.attr("config");
      for (const char* key : {"auth_token", "auth_email", "auth_validated_at"}) config.attr("pop")(key, py::none());
      qv::call_method(self, "save_config", config);
      self.attr("_profile") = py::none();
      apply_flow_event(self, FlowEvent::kSignedOut);
      next_flow_generation(self);
    }
  }
  if (!still_signed_in) return qv::call_method(self, "signed_in_status");
  qv::call_method(self, "_emit", "auth-changed", qv::signed_out_status());
  py::dict ok;
  ok["ok"] = true;
  return ok;
}

py::object logout(py::object self) { return sign_out(self, AccountChange::kUserSignOut); }

py::object refresh_me(py::object self) {
  py::object token = get_or_empty(self.attr("config"), "auth_token");
  if (!truthy(token)) return qv::signed_out_status();
  py::object answer;
  RefreshOutcome outcome = RefreshOutcome::kFailed;
  qv::run_or_recover(
      [&] {
        answer = qv::call_method(self, "_http_get", "/me", token);
        outcome = PyDict_Check(answer.ptr()) ? RefreshOutcome::kProfile : RefreshOutcome::kNoProfile;
      },
      [&](const qv::StepFailure& failure) {
        const py::error_already_set* error = failure.python_error();
        if (error && qv::is_http_error(*error, kTokenRejectedStatus)) outcome = RefreshOutcome::kTokenRejected;
      });
  switch (refresh_step(outcome)) {
    case RefreshStep::kSignOut:
      return sign_out(self, AccountChange::kRejectedTokenSignOut, token);
    case RefreshStep::kKeepCached:
      return qv::call_method(self, "signed_in_status");
    case RefreshStep::kApply:
      break;
  }
  py::str stamp = time_text_now();
  py::object email = get_or_empty(answer, "email");
  bool applied = false;
  {
    qv::HeldLock hold(lock_of(self));
    applied = goes_ahead(self, AccountChange::kRefreshedProfile, token);
    if (applied) {
      self.attr("_profile") = profile(email, stamp, false);
      py::object config = self.attr("config");
      config["auth_email"] = email;
      config["auth_validated_at"] = stamp;
      qv::call_method(self, "save_config", config);
    }
  }
  if (applied) qv::call_method(self, "_emit", "auth-changed", qv::call_method(self, "signed_in_status"));
  return qv::call_method(self, "signed_in_status");
}

// ---------------------------------------------------------------- the poller

void stop_flow_thread(py::object self) {
  self.attr("_flow_stop").attr("set")();
  py::object thread = self.attr("_flow_thread");
  py::object threading = py::module_::import("threading");
  // A listener on the poller's own thread may start or cancel a flow: the
  // poller cannot wait for itself, and ends by its stop signal.
  if (!thread.is_none() && truthy(thread.attr("is_alive")()) && !thread.is(threading.attr("current_thread")())) {
    qv::join_thread(thread, g_attrs.number("_FLOW_JOIN_TIMEOUT_S"));
  }
  self.attr("_flow_thread") = py::none();
}

// A poller tells its listeners only once the start that made it has told its
// own update (or the flow is being stopped), so that listeners hear a flow's
// updates in the order they were made: the start's "pending", then what the
// poller found, however fast the backend answers. The state changes at once;
// only the telling waits.
void wait_for_start_update(const FlowTicket& ticket) {
  if (!ticket.start_told) return;
  constexpr double kCheckStopEveryS = 0.25;
  while (!qv::wait_for_event(ticket.start_told, kCheckStopEveryS)) {
    if (truthy(ticket.stop.attr("is_set")())) return;
  }
}

// Applies `event` when the flow is still the poller's own, then tells the
// listeners. Returns nothing; the poller ends after it either way.
void end_flow(py::object self, const FlowTicket& ticket, FlowEvent event, py::handle detail = py::handle()) {
  {
    qv::HeldLock hold(lock_of(self));
    if (!is_current(self, ticket)) return;
    apply_flow_event(self, event, detail);
  }
  wait_for_start_update(ticket);
  emit_flow_update(self);
}

// The poll interval a status answer asks for, or nullopt.
std::optional<double> asked_interval(py::handle value) {
  if (!PyLong_Check(value.ptr()) && !PyFloat_Check(value.ptr())) return std::nullopt;
  double asked = PyFloat_Check(value.ptr()) ? PyFloat_AS_DOUBLE(value.ptr()) : PyLong_AsDouble(value.ptr());
  if (asked == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();  // an integer too large for any wait
    return std::nullopt;
  }
  return status_poll_interval(asked);
}

FlowAnswer answer_status(py::handle answer) {
  py::object status = qv::get_or(answer, "status", py::str("pending"));
  if (!PyUnicode_Check(status.ptr())) return FlowAnswer::kPending;
  std::optional<std::string_view> text = qv::utf8_or_nothing(status);
  if (!text) return FlowAnswer::kPending;  // lone surrogates: no status the backend knows
  return read_flow_answer(*text);
}

void poll_flow(py::object self, const FlowTicket& ticket) {
  for (;;) {
    if (truthy(ticket.stop.attr("is_set")())) return;
    py::object deadline, code, interval;
    {
      qv::HeldLock hold(lock_of(self));
      if (!is_current(self, ticket)) return;
      deadline = self.attr("_flow_deadline");
      code = self.attr("_flow_device_code");
      interval = self.attr("_flow_interval");
    }
    bool has_code = truthy(code);
    double deadline_s = has_code ? qv::py_float_value(deadline) : 0.0;  // not read for a flow without a code
    if (flow_lapsed(has_code, deadline_s, qv::wall_clock_now())) {
      return end_flow(self, ticket, FlowEvent::kLapsed);  // tells the listeners whether the state changed or not
    }
    double wait_s = qv::py_float_value(interval);
    py::dict body;
    body["device_code"] = code;
    py::object answer;
    if (!qv::run_quietly([&] { answer = qv::call_method(self, "_http_post", "/device/status", body); })) {
      qv::wait_for_event(ticket.stop, wait_s);  // retried silently until the deadline
      continue;
    }
    if (!PyDict_Check(answer.ptr())) qv::raise_wrong_type("the status answer", "a JSON object", answer);

    switch (answer_status(answer)) {
      case FlowAnswer::kApproved: {
        py::object token = get_or_empty(answer, "token");
        py::object email = get_or_empty(answer, "email");
        if (email.is_none()) email = py::str("");
        if (!truthy(token)) return end_flow(self, ticket, FlowEvent::kApprovedWithoutToken);
        if (!store_sign_in(self, token, email, &ticket)) return;
        wait_for_start_update(ticket);
        emit_flow_update(self);
        qv::call_method(self, "_emit", "auth-changed", qv::call_method(self, "signed_in_status"));
        return;
      }
      case FlowAnswer::kDenied:
        return end_flow(self, ticket, FlowEvent::kDenied);
      case FlowAnswer::kExpired:
        return end_flow(self, ticket, FlowEvent::kExpiredAnswer);
      case FlowAnswer::kPending:
        break;
    }
    if (std::optional<double> asked = asked_interval(qv::get_or_none(answer, "interval"))) {
      qv::HeldLock hold(lock_of(self));
      if (!is_current(self, ticket)) return;
      self.attr("_flow_interval") = qv::steal_or_throw(PyLong_FromDouble(*asked));
      wait_s = *asked;
    }
    qv::wait_for_event(ticket.stop, wait_s);
  }
}

// The poller's thread body. An unexpected error (a bad answer, a failing save
// function) ends its flow as "error" with the error's text, so a flow is
// never left pending with no poller behind it.
void run_flow(py::object self, const FlowTicket& ticket) {
  qv::run_or_recover([&] { poll_flow(self, ticket); }, [&](const qv::StepFailure& failure) {
    end_flow(self, ticket, FlowEvent::kPollerFailed, failure.text());
  });
}

void flow_loop(py::object self) {
  FlowTicket ticket;
  ticket.stop = self.attr("_flow_stop");
  {
    qv::HeldLock hold(lock_of(self));
    ticket.generation = flow_generation(self);
  }
  run_flow(self, ticket);
}

// Starts the poller of flow `generation`; returns the event that tells it the
// start's own update was told.
py::object start_poller(py::object self, long long generation) {
  py::object threading = py::module_::import("threading");
  FlowTicket ticket{threading.attr("Event")(), generation, threading.attr("Event")()};
  self.attr("_flow_stop") = ticket.stop;
  py::cpp_function body([self, ticket]() { run_flow(self, ticket); }, py::name("_flow_loop"));
  py::object thread = threading.attr("Thread")(py::arg("target") = body, py::arg("name") = "auth-device-flow",
                                               py::arg("daemon") = true);
  self.attr("_flow_thread") = thread;
  qv::start_thread(thread);
  return ticket.start_told;
}

// ---------------------------------------------------------------- starting and cancelling a flow

void open_in_browser(py::handle address) {
  constexpr qv::WebSchemes kSchemes = qv::WebSchemes::https_only;
  std::string reason(qv::describe(qv::WebAddressRefusal::scheme, kSchemes));
  if (PyUnicode_Check(address.ptr())) {
    if (std::optional<std::string_view> view = qv::utf8_or_nothing(address)) {
      reason = std::string(qv::describe(qv::web_address_refusal(*view, kSchemes), kSchemes));
    } else {
      reason = qv::describe(qv::WebAddressRefusal::unsendable, kSchemes);
    }
  }
  if (!reason.empty()) {
    qv::print_line(py::str("[auth] open_browser failed: {}: {!r}").format(reason, address));
    return;
  }
  qv::run_guarded("[auth] open_browser failed: ",
                  [&] { qv::call_method(py::module_::import("webbrowser"), "open", address); });
}

// int(value), or the default when value is false (absent, null, 0, "").
py::int_ whole_seconds(py::object value, const char* default_name) {
  return qv::py_int(truthy(value) ? value : g_attrs.get(default_name));
}

// The interval an init answer sets, from its whole seconds. An integer past
// long long is kept as given: far above the floor, or raised to it.
py::int_ init_interval(py::int_ asked) {
  long long seconds = qv::clamped_long_long(asked);
  long long interval = init_poll_interval(seconds);
  return interval == seconds ? asked : py::int_(interval);
}

py::object start_device_flow(py::object self, py::object device_name, py::object open_browser) {
  require_text(device_name, "device_name");
  {
    qv::HeldLock hold(lock_of(self));
    next_flow_generation(self);  // the old poller may answer no more
  }
  qv::call_method(self, "_stop_flow_thread");

  py::object answer;
  py::str failure;  // its text is made before the lock: str(e) may run any code
  auto keep_text = [&failure](const qv::StepFailure& caught) { failure = caught.text(); };
  bool answered = qv::run_or_recover(
      [&] {
        py::dict body;
        body["device_name"] = device_name;
        answer = qv::call_method(self, "_http_post", "/device/init", body);
        if (!PyDict_Check(answer.ptr())) qv::raise_wrong_type("the answer", "a JSON object", answer);
      },
      keep_text);
  if (!answered) {
    {
      qv::HeldLock hold(lock_of(self));
      apply_flow_event(self, FlowEvent::kInitFailed, failure);
    }
    emit_flow_update(self);
    return qv::call_method(self, "device_flow_status");
  }

  // The answer's values are read before the lock: int() may run any code.
  py::object code = qv::get_or_none(answer, "device_code"), user_code = qv::get_or_none(answer, "user_code"),
             address = qv::get_or_none(answer, "verification_uri");
  std::optional<py::object> interval, deadline;
  std::exception_ptr unreadable;
  try {
    interval = init_interval(whole_seconds(qv::get_or_none(answer, "interval"), "DEFAULT_POLL_INTERVAL_S"));
    py::float_ now(qv::wall_clock_now());  // the clock first, then int() of expires_in
    deadline = now + whole_seconds(qv::get_or_none(answer, "expires_in"), "DEFAULT_FLOW_TIMEOUT_S");
  } catch (py::error_already_set&) {
    unreadable = std::current_exception();
  }
  long long generation = 0;
  {
    qv::HeldLock hold(lock_of(self));
    self.attr("_flow_device_code") = code;
    self.attr("_flow_user_code") = user_code;
    self.attr("_flow_verification_uri") = address;
    if (interval) self.attr("_flow_interval") = *interval;
    if (!unreadable) {
      self.attr("_flow_deadline") = *deadline;
      apply_flow_event(self, FlowEvent::kInitAnswered);
      generation = next_flow_generation(self);
    }
  }
  if (unreadable) std::rethrow_exception(unreadable);

  if (truthy(open_browser) && truthy(address)) open_in_browser(address);
  py::object start_told;
  if (!qv::run_or_recover([&] { start_told = start_poller(self, generation); }, keep_text)) {
    // No thread to poll (the system refused one): the flow ends here rather
    // than staying pending with no one behind it.
    self.attr("_flow_thread") = py::none();
    end_flow(self, FlowTicket{py::none(), generation, py::object()}, FlowEvent::kPollerFailed, failure);
    return qv::call_method(self, "device_flow_status");
  }
  // The poller tells its own updates once the start's is told, or its telling failed.
  qv::run_then_finally([&] { emit_flow_update(self); },
                       [&] { qv::run_quietly([&] { qv::call_method(start_told, "set"); }); });
  return qv::call_method(self, "device_flow_status");
}

py::object cancel_device_flow(py::object self) {
  py::object code;
  {
    qv::HeldLock hold(lock_of(self));
    code = self.attr("_flow_device_code");
    next_flow_generation(self);  // from here on the poller may not sign in
  }
  if (truthy(code)) {
    qv::run_quietly([&] {  // cancelled locally all the same
      py::dict body;
      body["device_code"] = code;
      qv::call_method(self, "_http_post", "/device/cancel", body);
    });
  }
  qv::call_method(self, "_stop_flow_thread");
  {
    qv::HeldLock hold(lock_of(self));
    apply_flow_event(self, FlowEvent::kCancelled);
    next_flow_generation(self);
  }
  emit_flow_update(self);
  return qv::call_method(self, "device_flow_status");
}

// ---------------------------------------------------------------- account refresh thread

void me_loop(py::object self) {
  qv::wait_for_event(self.attr("_me_stop"), g_attrs.number("_ME_FIRST_WAIT_S"));
  while (!truthy(self.attr("_me_stop").attr("is_set")())) {
    qv::run_guarded("[auth] me refresh failed: ", [&] { qv::call_method(self, "refresh_me"); });
    qv::wait_for_event(self.attr("_me_stop"), g_attrs.number("ME_REFRESH_INTERVAL_S"));
  }
}

void start(py::object self) {
  if (!self.attr("_me_thread").is_none()) return;
  py::object thread = py::module_::import("threading")
                          .attr("Thread")(py::arg("target") = self.attr("_me_loop"),
                                          py::arg("name") = "auth-me-refresh", py::arg("daemon") = true);
  self.attr("_me_thread") = thread;
  qv::start_thread(thread);
}

void stop(py::object self) {
  self.attr("_me_stop").attr("set")();
  self.attr("_flow_stop").attr("set")();
}

// ---------------------------------------------------------------- construction

void init_manager(py::object self, py::object config, py::object save_config_fn) {
  require_dict(config, "config");
  py::object threading = py::module_::import("threading");
  self.attr("config") = config;
  self.attr("save_config") = save_config_fn;
  self.attr("_lock") = threading.attr("Lock")();
  self.attr("_flow_device_code") = "";
  self.attr("_flow_user_code") = "";
  self.attr("_flow_verification_uri") = "";
  self.attr("_flow_interval") = g_attrs.get("DEFAULT_POLL_INTERVAL_S");
  self.attr("_flow_deadline") = 0.0;
  self.attr("_flow_thread") = py::none();
  self.attr("_flow_stop") = threading.attr("Event")();
  self.attr("_flow_state") = qv::flow_state_text(FlowState::kIdle);
  self.attr("_flow_error") = "";
  self.attr("_listeners") = py::list();
  py::object stored = py::none();
  if (truthy(qv::get_or_none(config, "auth_token"))) {
    stored = profile(qv::get_or_none(config, "auth_email"), qv::get_or_none(config, "auth_validated_at"), true);
  }
  self.attr("_profile") = stored;
  self.attr("_me_stop") = threading.attr("Event")();
  self.attr("_me_thread") = py::none();
  self.attr("_flow_generation") = 0;
}

void add_listener(py::object self, py::object fn) { self.attr("_listeners").attr("append")(fn); }

}  // namespace

PYBIND11_MODULE(auth, m) {
  g_attrs.bind(m);
  qv::import_standard_modules(kStandardModules);
  qv::import_standard_modules(qv::kHttpModules);
  qv::install_daemon_exit_handler();

  m.attr("AUTH_API_BASE") = std::string(qv::kBackendBase) + "/api/auth";
  m.attr("DEFAULT_POLL_INTERVAL_S") = kDefaultPollIntervalS;
  m.attr("DEFAULT_FLOW_TIMEOUT_S") = kDefaultFlowTimeoutS;
  m.attr("HTTP_TIMEOUT_S") = static_cast<long long>(kHttpTimeoutS);
  m.attr(qv::kMaxAnswerBytesName) = qv::kMaxAnswerBytes;
  m.attr("ME_REFRESH_INTERVAL_S") = kMeRefreshIntervalS;
  m.attr("_ME_FIRST_WAIT_S") = static_cast<long long>(kMeFirstWaitS);
  m.attr("_FLOW_JOIN_TIMEOUT_S") = static_cast<long long>(kFlowJoinTimeoutS);

  using qv::make_method;
  py::dict ns;
  ns["__doc__"] =
      "Signs the companion in with a device code, keeps the token in the host's settings, "
      "refreshes the account daily and tells its listeners of every change.";
  ns["__init__"] = make_method("__init__", "config, save_config_fn", &init_manager, py::arg("self"),
                               py::arg("config"), py::arg("save_config_fn"));
  ns["add_listener"] = make_method("add_listener", "fn", &add_listener, py::arg("self"), py::arg("fn"));
  ns["device_flow_status"] = make_method("device_flow_status", "", &device_flow_status, py::arg("self"));
  ns["start_device_flow"] =
      make_method("start_device_flow", "device_name='', open_browser=True", &start_device_flow, py::arg("self"),
                  py::arg("device_name") = "", py::arg("open_browser") = true);
  ns["cancel_device_flow"] = make_method("cancel_device_flow", "", &cancel_device_flow, py::arg("self"));
  ns["start"] = make_method("start", "", &start, py::arg("self"));
  ns["stop"] = make_method("stop", "", &stop, py::arg("self"));
  ns["get_token"] = make_method("get_token", "", &get_token, py::arg("self"));
  ns["signed_in_status"] = make_method("signed_in_status", "", &signed_in_status, py::arg("self"));
  ns["logout"] = make_method("logout", "", &logout, py::arg("self"));
  ns["refresh_me"] = make_method("refresh_me", "", &refresh_me, py::arg("self"));
  ns["_me_loop"] = make_method("_me_loop", "", &me_loop, py::arg("self"));
  ns["_flow_loop"] = make_method("_flow_loop", "", &flow_loop, py::arg("self"));
  ns["_save_token"] =
      make_method("_save_token", "token, email", &save_token, py::arg("self"), py::arg("token"), py::arg("email"));
  ns["_stop_flow_thread"] = make_method("_stop_flow_thread", "", &stop_flow_thread, py::arg("self"));
  ns["_emit"] = make_method("_emit", "event, payload", &emit, py::arg("self"), py::arg("event"), py::arg("payload"));
  ns["_http_post"] =
      make_method("_http_post", "path, fields", &http_post, py::arg("self"), py::arg("path"), py::arg("fields"));
  ns["_http_get"] = make_method("_http_get", "path, token=''", &http_get, py::arg("self"), py::arg("path"),
                                py::arg("token") = "");
  ns["_http_call"] = make_method("_http_call", "req", &http_call, py::arg("self"), py::arg("req"));
  qv::make_plain_class(m, "AuthManager", ns);
}
