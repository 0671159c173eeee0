#pragma once

// The upload element's picker under `quorl view`: the desktop's file dialog, opened from the
// page's engine, which runs on the application's own (platform) thread there, so the dialog is
// shown directly rather than asked for over the editor window's channel. The dialog is not
// modal to a loop: the page keeps drawing while it is open. Cancelling picks nothing.

#include <memory>

namespace quorl {

class QuorlFilePickerInterface;

[[nodiscard]] std::shared_ptr<QuorlFilePickerInterface> makeViewFilePicker();

} // namespace quorl
