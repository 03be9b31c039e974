#include "apps/pdfdrell/frame_app.h"

#include "engine/base/log.h"

namespace pdfdrell::startup {

ui::app::PageLayoutChoice to_frame_layout(PageLayoutChoice layout) {
  return {static_cast<std::uint8_t>(layout.two_pages), layout.continuous};
}

FrameApp::FrameApp(std::unique_ptr<ui::app::AppState> state) : state_(std::move(state)) {}

FrameApp::~FrameApp() = default;

Expected<ControlEndpoint, std::string> FrameApp::start_control_channel(ui::toolkit::Context&) {
  return make_unexpected(std::string("the UI control channel is not available in this build"));
}

void FrameApp::create_pdf_from_image_files(std::span<const std::string> files) {
  state_->show_notice("Creating a PDF from " + std::to_string(files.size()) +
                      " images is not available in this build.");
}

void FrameApp::add_files_to_combine(std::span<const std::string> files) {
  for (const std::string& file : files) log::info("pdfdrell_ui::app::open", "to combine: " + file);
  state_->show_notice("Combining files is not available in this build.");
}

void FrameApp::open_file_with_fragment(std::string_view file, PageLayoutChoice layout) {
  (void)state_->open_file_with_fragment(file, std::nullopt, to_frame_layout(layout));
}

void FrameApp::apply_deferred_layout(PageLayout layout) {
  ui::app::PageLayoutChoice choice;
  switch (layout) {
    case PageLayout::Single: choice = {0, false}; break;
    case PageLayout::Continuous: choice = {0, true}; break;
    case PageLayout::TwoUp: choice = {1, true}; break;
    case PageLayout::TwoPage: choice = {1, false}; break;
  }
  state_->set_deferred_layout(choice);
  state_->apply_deferred_layout();
}

Expected<void, std::string> FrameApp::apply_control_setting(std::string_view name, std::string_view) {
  return make_unexpected("the view setting " + std::string(name) +
                         " is not available in this build");
}

void FrameApp::set_hand_over_source(HandOverSource source) {
  if (!source) {
    state_->set_hand_over_source({});
    return;
  }
  state_->set_hand_over_source([source = std::move(source)] {
    std::vector<ui::app::HandOverRequest> requests;
    for (HandOffRequest& request : source()) {
      ui::app::HandOverRequest converted;
      converted.kind = request.kind == HandOffKind::Combine ? ui::app::HandOverRequest::Kind::Combine
                                                            : ui::app::HandOverRequest::Kind::Open;
      converted.paths = std::move(request.paths);
      requests.push_back(std::move(converted));
    }
    return requests;
  });
}

void FrameApp::logic(ui::toolkit::Context& context) {
  const auto now = std::chrono::steady_clock::now();
  if (motion_ && (!last_motion_probe_ || now - *last_motion_probe_ >= std::chrono::seconds(2))) {
    last_motion_probe_ = now;
    (void)motion_->probe_system_motion();
  }
  state_->logic(context);
}

}  // namespace pdfdrell::startup
