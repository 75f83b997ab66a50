#pragma once
// A desktop portal of the test's own with only the GlobalShortcuts interface, on a session bus of
// its own (a private dbus-daemon), for the shortcuts client where the installed portal has no such
// interface. It gives the shortcuts the test names, keeps what it was asked, and sends Activated
// when told. It answers on a thread of its own, so the client's blocking calls get their replies.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

// A dbus-daemon with nothing on it, stopped with the object; no services are started on demand.
class PrivateTestBus {
 public:
  PrivateTestBus() {
    const std::filesystem::path& folder = folder_.path();
    const auto config = folder / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir="
                          << folder.string()
                          << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                             "<allow own=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                             "</policy></busconfig>\n";
    const std::string command =
        "dbus-daemon --config-file='" + config.string() + "' --fork --nopidfile --print-address=1 --print-pid=1";
    if (FILE* out = ::popen(command.c_str(), "r")) {
      char line[512];
      if (std::fgets(line, sizeof line, out)) address_ = std::string(line, std::strcspn(line, "\n"));
      if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
      ::pclose(out);
    }
  }
  ~PrivateTestBus() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Its folder goes once it has: a daemon still ending would leave its socket behind in it.
    for (int i = 0; i < 200 && running(pid_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PrivateTestBus(const PrivateTestBus&) = delete;
  PrivateTestBus& operator=(const PrivateTestBus&) = delete;

  bool isRunning() const { return !address_.empty() && pid_ > 0; }
  const std::string& address() const { return address_; }

 private:
  // Alive and not yet a zombie (nobody may reap the daemon, which was forked away from us).
  static bool running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
  }

  ScratchFolder folder_{"private-bus"};
  std::string address_;
  int pid_ = 0;
};

struct RequestedShortcut {
  std::string id;
  std::string description{};
  std::string preferredTrigger{};
};

class FakeShortcutsPortal {
 public:
  FakeShortcutsPortal(std::string busAddress, std::vector<std::string> given)
      : address_(std::move(busAddress)), given_(std::move(given)) {
    std::promise<bool> ready;
    auto started = ready.get_future();
    thread_ = std::thread([this, &ready] { run(ready); });
    ready_ = started.get();
  }
  ~FakeShortcutsPortal() {
    // The loop runs (and the context lives) only once the portal is ready.
    if (ready_) {
      g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      }, loop_);
    }
    if (thread_.joinable()) thread_.join();
  }
  FakeShortcutsPortal(const FakeShortcutsPortal&) = delete;
  FakeShortcutsPortal& operator=(const FakeShortcutsPortal&) = delete;

  bool isReady() const { return ready_; }
  int bindCalls() const {
    std::lock_guard lock(mutex_);
    return bindCalls_;
  }
  std::vector<RequestedShortcut> requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
  }
  // A press of the shortcut `id` in the last session made.
  void activate(const std::string& id) {
    std::string session, client;
    {
      std::lock_guard lock(mutex_);
      session = session_;
      client = client_;
    }
    g_dbus_connection_emit_signal(connection_, client.c_str(), "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.GlobalShortcuts", "Activated",
                                  g_variant_new("(ost@a{sv})", session.c_str(), id.c_str(), guint64{1},
                                                g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0)),
                                  nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  static constexpr const char* introspection =
      "<node><interface name='org.freedesktop.portal.GlobalShortcuts'>"
      "<method name='CreateSession'><arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
      "<method name='BindShortcuts'><arg type='o' direction='in'/><arg type='a(sa{sv})' direction='in'/>"
      "<arg type='s' direction='in'/><arg type='a{sv}' direction='in'/><arg type='o' direction='out'/></method>"
      "<signal name='Activated'><arg type='o'/><arg type='s'/><arg type='t'/><arg type='a{sv}'/></signal>"
      "<property name='version' type='u' access='read'/>"
      "</interface></node>";

  static std::string mangled(const gchar* sender) {
    std::string name = sender + 1;
    for (char& ch : name) {
      if (ch == '.') ch = '_';
    }
    return name;
  }

  void run(std::promise<bool>& ready) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (error) {
      ADD_FAILURE() << "the fake portal could not connect: " << error->message;
      g_error_free(error);
    }
    bool ok = connection_ != nullptr;
    GDBusNodeInfo* node = ok ? g_dbus_node_info_new_for_xml(introspection, &error) : nullptr;
    if (error) {
      ADD_FAILURE() << "the fake portal's interface: " << error->message;
      g_error_free(error);
    }
    if (node) {
      static const GDBusInterfaceVTable vtable{
          .method_call = [](GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                            GVariant* parameters, GDBusMethodInvocation* invocation,
                            gpointer self) { static_cast<FakeShortcutsPortal*>(self)->call(sender, method, parameters, invocation); },
          .get_property = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                             gpointer) -> GVariant* { return g_variant_new_uint32(1); },
          .set_property = nullptr,
          .padding = {}};
      ok = g_dbus_connection_register_object(connection_, "/org/freedesktop/portal/desktop", node->interfaces[0],
                                             &vtable, this, nullptr, nullptr) != 0;
      g_dbus_node_info_unref(node);
    }
    if (ok) {
      GVariant* reply = g_dbus_connection_call_sync(
          connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          5000, nullptr, nullptr);
      ok = reply != nullptr;
      if (reply) g_variant_unref(reply);
    }
    ready.set_value(ok);
    if (ok) g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  void call(const gchar* sender, const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    GVariant* options = g_variant_get_child_value(parameters, g_variant_n_children(parameters) - 1);
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    const std::string request = "/org/freedesktop/portal/desktop/request/" + mangled(sender) + "/" + token;
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    if (std::strcmp(method, "CreateSession") == 0) {
      const gchar* sessionToken = "s";
      g_variant_lookup(options, "session_handle_token", "&s", &sessionToken);
      const std::string session = "/org/freedesktop/portal/desktop/session/" + mangled(sender) + "/" + sessionToken;
      {
        std::lock_guard lock(mutex_);
        session_ = session;
        client_ = sender;
      }
      g_variant_builder_add(&results, "{sv}", "session_handle", g_variant_new_string(session.c_str()));
    } else {
      GVariant* shortcuts = g_variant_get_child_value(parameters, 1);
      GVariantBuilder given;
      g_variant_builder_init(&given, G_VARIANT_TYPE("a(sa{sv})"));
      std::lock_guard lock(mutex_);
      ++bindCalls_;
      for (gsize i = 0; i < g_variant_n_children(shortcuts); ++i) {
        const gchar* id = nullptr;
        GVariant* properties = nullptr;
        g_variant_get_child(shortcuts, i, "(&s@a{sv})", &id, &properties);
        RequestedShortcut asked{.id = id};
        const gchar* text = nullptr;
        if (g_variant_lookup(properties, "description", "&s", &text)) asked.description = text;
        if (g_variant_lookup(properties, "preferred_trigger", "&s", &text)) asked.preferredTrigger = text;
        if (std::find(given_.begin(), given_.end(), asked.id) != given_.end()) {
          GVariantBuilder bound;
          g_variant_builder_init(&bound, G_VARIANT_TYPE_VARDICT);
          g_variant_builder_add(&bound, "{sv}", "trigger_description", g_variant_new_string("Ctrl+Shift"));
          g_variant_builder_add(&given, "(sa{sv})", id, &bound);
        }
        requested_.push_back(std::move(asked));
        g_variant_unref(properties);
      }
      g_variant_unref(shortcuts);
      g_variant_builder_add(&results, "{sv}", "shortcuts", g_variant_builder_end(&given));
    }
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
    g_dbus_connection_emit_signal(connection_, sender, request.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", 0u, &results), nullptr);
  }

  std::string address_;
  std::vector<std::string> given_;
  bool ready_ = false;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  mutable std::mutex mutex_;
  int bindCalls_ = 0;
  std::vector<RequestedShortcut> requested_;
  std::string session_;
  std::string client_;
  std::thread thread_;
};

}  // namespace vx::testing
