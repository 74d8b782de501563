#include "fake_dialogs.h"

#include <gtest/gtest.h>

#include <utility>

namespace filesend::test_support {

void FakeDialogs::show_message(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({ShownBox::Kind::Message, caption, text});
}

void FakeDialogs::show_error(QWidget*, const QString& caption, const QString& text) {
    boxes.push_back({ShownBox::Kind::Error, caption, text});
}

std::optional<QString> FakeDialogs::choose_file(QWidget*, const QString& start_path) {
    file_dialog_start_paths.push_back(start_path);
    if (file_dialog_answers_.empty()) {
        ADD_FAILURE() << "the file dialog opened with no answer scripted";
        return std::nullopt;
    }
    // Read through a copy: g++ 12 at -O2 wrongly thinks a moved-from
    // optional<QString> may be used uninitialised.
    const std::optional<QString> answer = file_dialog_answers_.front();
    file_dialog_answers_.pop_front();
    return answer;  // NOLINT(performance-no-automatic-move): the copy above is on purpose
}

void FakeDialogs::answer_file_dialog(std::optional<QString> answer) {
    file_dialog_answers_.push_back(std::move(answer));
}

}  // namespace filesend::test_support
