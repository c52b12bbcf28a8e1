/*
 * Answers the page's calls about the main window and reports the window's changes back as events.
 * A call is checked against the known operations, the window label and the window itself, then
 * goes to a table of reads, to destroy, or to change() for the rest. Sizes and positions cross
 * this border in physical pixels and are converted for GTK. Size, layout and configure reports
 * only schedule one idle check, which compares the window with the last known state and emits what
 * differs. Watching starts once the window is realized and ends when it is destroyed.
 */
#include "facilities/window_facility.h"

#include <cmath>
#include <functional>
#include <map>

#include "facilities/x11_window.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// The page's window-bounds code and the platform report physical pixels; GTK sizes are logical.
struct Geometry {
  int scale = 1;
  int to_physical(int logical) const { return logical * scale; }
  // Rounds to the nearest whole logical pixel: at scale 2, 801 physical pixels are 400.5 and
  // become 401.
  int to_logical(double physical) const { return static_cast<int>(std::lround(physical / scale)); }
};

// A factor below 1 is raised to 1, so to_logical never divides by zero.
Geometry geometry_of(GtkWindow* window) { return {std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)))}; }

json size_json(int width, int height) { return {{"width", width}, {"height", height}}; }
json point_json(int x, int y) { return {{"x", x}, {"y", y}}; }

json inner_size(GtkWindow* window) {
  auto g = geometry_of(window);
  int width = gtk_widget_get_width(GTK_WIDGET(window));
  int height = gtk_widget_get_height(GTK_WIDGET(window));
  // A window not yet laid out has no width or height, so its default size is reported instead.
  if (width <= 0 || height <= 0) gtk_window_get_default_size(window, &width, &height);
  return size_json(g.to_physical(width), g.to_physical(height));
}

json monitor_json(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  // Each monitor is scaled by its own factor, not the window's: a 1920 by 1080 area at factor 2 is
  // reported as 3840 by 2160.
  int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  const char* name = gdk_monitor_get_connector(monitor);
  // The connector, such as HDMI-1, may be unknown; the model comes next, and null is sent when
  // both are missing.
  if (name == nullptr) name = gdk_monitor_get_model(monitor);
  return {{"name", name != nullptr ? json(name) : json(nullptr)},
          {"position", point_json(area.x * scale, area.y * scale)},
          {"size", size_json(area.width * scale, area.height * scale)},
          {"scaleFactor", scale}};
}

// The pointers are borrowed, so callers use them at once and don't keep them across a turn of the
// main loop, when a monitor may be unplugged.
std::vector<GdkMonitor*> monitors_of(GtkWindow* window) {
  GListModel* list = gdk_display_get_monitors(gtk_widget_get_display(GTK_WIDGET(window)));
  std::vector<GdkMonitor*> out;
  for (guint i = 0; i < g_list_model_get_n_items(list); ++i) {
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(list, i));
    out.push_back(monitor);
    g_object_unref(monitor);  // the display's list keeps it alive
  }
  return out;
}

Result<json> point_result(const Result<x11::Point>& p) {
  if (!p) return p.error();
  return point_json(p->x, p->y);
}

// Far beyond any screen; keeps the conversion to X's int coordinates defined.
constexpr double kMaxCoordinate = 1'000'000;

// Takes a finite JSON number of either sign up to the limit; a missing key, text, or a value such
// as 1000001 fails with the key's name attached. Callers can then round the result into an int.
Result<double> number_arg(const json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
      std::abs(it->get<double>()) > kMaxCoordinate) {
    return fail(std::string(shell::kInvalidArgument), key);
  }
  return it->get<double>();
}

// The surface exists only while the window is realized; without one, each state counts as not set.
bool toplevel_state(GtkWindow* window, GdkToplevelState flag) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  return surface != nullptr && GDK_IS_TOPLEVEL(surface) && (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & flag) != 0;
}

using Read = std::function<Result<json>(GtkWindow*)>;

Read flag(std::function<bool(GtkWindow*)> fn) {
  return [fn = std::move(fn)](GtkWindow* w) -> Result<json> { return json(fn(w)); };
}

// The granted reads; each answers from the window as it is now.
const std::map<std::string_view, Read>& reads() {
  // Built on the first call and shared afterwards. The keys also tell handle which operations
  // exist, so an entry added here is reachable without a change there.
  static const std::map<std::string_view, Read> table = {
      {"inner_size", [](GtkWindow* w) -> Result<json> { return inner_size(w); }},
      {"outer_size",
       [](GtkWindow* w) -> Result<json> {
         auto frame = x11::outer_size(w);
         // Without a frame size from X the content size stands in, so this read answers with a
         // size instead of an error.
         if (!frame) return inner_size(w);
         return size_json(frame->width, frame->height);
       }},
      {"inner_position", [](GtkWindow* w) { return point_result(x11::inner_position(w)); }},
      {"outer_position", [](GtkWindow* w) { return point_result(x11::outer_position(w)); }},
      {"cursor_position", [](GtkWindow* w) { return point_result(x11::pointer_position(w)); }},
      {"scale_factor", [](GtkWindow* w) -> Result<json> { return json(geometry_of(w).scale); }},
      {"available_monitors",
       [](GtkWindow* w) -> Result<json> {
         json out = json::array();
         for (GdkMonitor* m : monitors_of(w)) out.push_back(monitor_json(m));
         return out;
       }},
      {"current_monitor",
       [](GtkWindow* w) -> Result<json> {
         GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(w));
         GdkMonitor* m = surface ? gdk_display_get_monitor_at_surface(gtk_widget_get_display(GTK_WIDGET(w)), surface)
                                 : nullptr;
         return m ? monitor_json(m) : json(nullptr);
       }},
      // GTK 4 has no primary monitor; the display's first is the best stand-in.
      {"primary_monitor",
       [](GtkWindow* w) -> Result<json> {
         auto list = monitors_of(w);
         return list.empty() ? json(nullptr) : monitor_json(list.front());
       }},
      {"title",
       [](GtkWindow* w) -> Result<json> {
         const char* title = gtk_window_get_title(w);
         return json(title ? title : "");
       }},
      {"theme",
       [](GtkWindow* w) -> Result<json> {
         gboolean dark = FALSE;
         g_object_get(gtk_widget_get_settings(GTK_WIDGET(w)), "gtk-application-prefer-dark-theme", &dark, nullptr);
         return json(dark ? "dark" : "light");
       }},
      {"get_all_windows", [](GtkWindow*) -> Result<json> { return json::array({"main"}); }},
      {"is_always_on_top", flag([](GtkWindow*) { return false; })},
      {"is_closable", flag([](GtkWindow* w) { return gtk_window_get_deletable(w) != FALSE; })},
      {"is_decorated", flag([](GtkWindow* w) { return gtk_window_get_decorated(w) != FALSE; })},
      {"is_enabled", flag([](GtkWindow* w) { return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE; })},
      {"is_focused", flag([](GtkWindow* w) { return gtk_window_is_active(w) != FALSE; })},
      {"is_fullscreen", flag([](GtkWindow* w) { return gtk_window_is_fullscreen(w) != FALSE; })},
      {"is_maximizable", flag([](GtkWindow* w) { return gtk_window_get_resizable(w) != FALSE; })},
      {"is_maximized", flag([](GtkWindow* w) { return gtk_window_is_maximized(w) != FALSE; })},
      {"is_minimizable", flag([](GtkWindow*) { return true; })},
      {"is_minimized", flag([](GtkWindow* w) { return toplevel_state(w, GDK_TOPLEVEL_STATE_MINIMIZED); })},
      {"is_resizable", flag([](GtkWindow* w) { return gtk_window_get_resizable(w) != FALSE; })},
      {"is_visible", flag([](GtkWindow* w) { return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE; })},
  };
  return table;
}

// Ties the window's signals to the page and carries out the page's calls. The signal handlers get
// this object as a raw pointer, so it has to stay alive as long as the window can still emit.
class WindowFacility final : public shell::Facility {
 public:
  explicit WindowFacility(std::chrono::milliseconds close_answer_limit) : unanswered_(close_answer_limit) {}

  std::string_view name() const override { return "window"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  void on_main_window(shell::ShellServices& services) override {
    services_ = &services;
    GtkWindow* window = services.main_window();
    if (window == nullptr) return;
    g_signal_connect(window, "close-request", G_CALLBACK(&WindowFacility::on_close_request), this);
    g_signal_connect(window, "notify::is-active", G_CALLBACK(&WindowFacility::on_active), this);
    g_signal_connect(window, "notify::default-width", G_CALLBACK(&WindowFacility::on_resized), this);
    g_signal_connect(window, "notify::default-height", G_CALLBACK(&WindowFacility::on_resized), this);
    g_signal_connect(window, "destroy", G_CALLBACK(&WindowFacility::on_destroy), this);
    // watch needs the surface, which exists only from realization on, so an unrealized window is
    // watched from its realize signal.
    if (gtk_widget_get_realized(GTK_WIDGET(window))) watch(window);
    else g_signal_connect(window, "realize", G_CALLBACK(&WindowFacility::on_realize), this);
  }

  // Returns false for an unknown operation and leaves the call without a reply. For a known one it
  // replies once on each path, with a result or a rejection, and returns true.
  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    const bool known = reads().contains(operation) || operation == "set_size" || operation == "set_position" ||
                       operation == "destroy" || operation == "internal_toggle_maximize" ||
                       operation == "activity_name" || operation == "scene_identifier" ||
                       operation == "monitor_from_point";
    if (!known) return false;
    GtkWindow* window = services_ ? services_->main_window() : nullptr;
    // A call without a label means the main window; only a different label is turned away.
    if (auto label = call.args.find("label"); label != call.args.end() && *label != "main") {
      call.reply->reject("unknown_window");
      return true;
    }
    if (window == nullptr) {
      call.reply->reject("no_window");
      return true;
    }
    if (auto read = reads().find(operation); read != reads().end()) {
      call.reply->answer(read->second(window));
    } else if (operation == "destroy") {
      // Answer first: destroying the last window ends the process.
      call.reply->resolve(nullptr);
      gtk_window_destroy(window);
    } else {
      call.reply->answer(change(operation, window, call.args));
    }
    return true;
  }

 private:
  // Handles the known operations that are neither in the read table nor destroy. The two numbers
  // are read under names that depend on the operation: x and y for a point, width and height for
  // set_size, which is the case left at the end.
  Result<json> change(std::string_view operation, GtkWindow* window, const json& args) {
    if (operation == "activity_name" || operation == "scene_identifier") return fail("unsupported");
    if (operation == "internal_toggle_maximize") {
      // Restoring works even when the window can't be resized; maximizing such a window is
      // skipped, and the call still succeeds.
      if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
      else if (gtk_window_get_resizable(window)) gtk_window_maximize(window);
      return json(nullptr);
    }
    const bool is_point = operation == "set_position" || operation == "monitor_from_point";
    auto a = number_arg(args, is_point ? "x" : "width");
    if (!a) return a.error();
    auto b = number_arg(args, is_point ? "y" : "height");
    if (!b) return b.error();
    if (operation == "monitor_from_point") {
      for (GdkMonitor* m : monitors_of(window)) {
        json mj = monitor_json(m);
        int x = mj["position"]["x"], y = mj["position"]["y"], w = mj["size"]["width"], h = mj["size"]["height"];
        // The right and bottom edges are excluded, so with monitors at 0 and 1920, both 1920 wide,
        // x = 1920 belongs to the second only.
        if (*a >= x && *a < x + w && *b >= y && *b < y + h) return mj;
      }
      return json(nullptr);
    }
    if (operation == "set_position") {
      auto moved = x11::move(window, {static_cast<int>(std::lround(*a)), static_cast<int>(std::lround(*b))});
      if (!moved) return moved.error();
      return json(nullptr);
    }
    if (*a < 1 || *b < 1) return fail(std::string(shell::kInvalidArgument), "size");
    auto g = geometry_of(window);
    // GTK takes logical sizes, so the page's 1600 by 900 becomes 800 by 450 at scale 2.
    gtk_window_set_default_size(window, g.to_logical(*a), g.to_logical(*b));
    return json(nullptr);
  }

  void watch(GtkWindow* window) {
    window_ = window;
    configure_watch_ = x11::watch_configure(window, [this] { schedule_check(); });
    // The present position and size become the baseline, so the first check reports only what
    // differs from this point.
    if (auto at = x11::outer_position(window)) last_position_ = *at;
    last_size_ = inner_size(window);
    // The surface reports size changes on every display, X11 or not.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    g_signal_connect(surface, "layout", G_CALLBACK(&WindowFacility::on_layout), this);
  }

  // GTK allocates the new size after the surface and the X server report it, so the check
  // waits for an idle turn of the loop, once per burst of reports.
  void schedule_check() {
    // A nonzero id means a check is already waiting; it reads the window's state when it runs and
    // so covers this report too.
    if (check_source_ != 0) return;
    check_source_ = g_idle_add_full(G_PRIORITY_LOW, &WindowFacility::on_check, this, nullptr);
  }
  static gboolean on_check(gpointer self) {
    auto* facility = static_cast<WindowFacility*>(self);
    // Cleared first, so a signal raised while the check runs can schedule another, and on_destroy
    // doesn't remove a source that is ending by itself.
    facility->check_source_ = 0;
    if (facility->window_ != nullptr) facility->geometry_changed(facility->window_);
    return G_SOURCE_REMOVE;
  }

  // Sends what changed since the last report; GTK and the X server may both report one change.
  void geometry_changed(GtkWindow* window) {
    // A position that can't be read leaves the last one in place and emits nothing; with no last
    // position, the first one read counts as a move.
    if (auto at = x11::outer_position(window);
        at && !(last_position_ && last_position_->x == at->x && last_position_->y == at->y)) {
      last_position_ = *at;
      services_->emit("window-moved", point_json(at->x, at->y));
    }
    json size = inner_size(window);
    if (size != last_size_) {
      last_size_ = size;
      services_->emit("window-resized", size);
    }
  }

  static gboolean on_close_request(GtkWindow* window, gpointer self) {
    auto* facility = static_cast<WindowFacility*>(self);
    // Held only while the page listens: otherwise nobody would ever finish the close.
    if (!facility->services_->has_listener("window-close-requested")) return FALSE;
    facility->services_->emit("window-close-requested", nullptr);
    facility->unanswered_.held(window, facility->services_->main_view());
    // TRUE stops GTK's own handler, which would destroy the window; the FALSE above lets it run.
    return TRUE;
  }
  static void on_active(GtkWindow* window, GParamSpec*, gpointer self) {
    static_cast<WindowFacility*>(self)->services_->emit("window-focus", gtk_window_is_active(window) != FALSE);
  }
  static void on_resized(GtkWindow*, GParamSpec*, gpointer self) { static_cast<WindowFacility*>(self)->schedule_check(); }
  static void on_layout(GdkSurface*, int, int, gpointer self) { static_cast<WindowFacility*>(self)->schedule_check(); }
  static void on_realize(GtkWindow* window, gpointer self) { static_cast<WindowFacility*>(self)->watch(window); }
  static void on_destroy(GtkWindow*, gpointer self) {
    auto* facility = static_cast<WindowFacility*>(self);
    facility->configure_watch_.reset();
    facility->window_ = nullptr;
    // The waiting check holds a raw pointer to this object, so it is removed together with the
    // window; exchange zeroes the id in the same step.
    if (facility->check_source_ != 0) g_source_remove(std::exchange(facility->check_source_, 0));
  }

  shell::ShellServices* services_ = nullptr;
  GtkWindow* window_ = nullptr;  // set while its surface is watched
  guint check_source_ = 0;
  std::unique_ptr<x11::ConfigureWatch> configure_watch_;
  // The position stays empty until X has given one, while the size below is filled as soon as
  // watching starts.
  std::optional<x11::Point> last_position_;
  json last_size_;
  UnansweredClose unanswered_;
};

}  // namespace

std::unique_ptr<shell::Facility> make_window_facility(std::chrono::milliseconds close_answer_limit) {
  return std::make_unique<WindowFacility>(close_answer_limit);
}

}  // namespace lumeno::facilities
