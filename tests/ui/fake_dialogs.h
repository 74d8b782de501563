#pragma once
// Boxes and a file dialog that record what they would have shown and answer
// the file dialog from a script, so no test ever waits for a user.

#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/window_dialogs.h"

namespace filesend::test_support {

struct ShownBox {
    enum class Kind { Message, Error } kind;
    QString caption;
    QString text;
};

class FakeDialogs final : public WindowDialogs {
public:
    void show_message(QWidget* parent, const QString& caption, const QString& text) override;
    void show_error(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> choose_file(QWidget* parent, const QString& start_path) override;

    // The next choose_file returns this (nothing: the user cancelled).
    void answer_file_dialog(std::optional<QString> answer);

    std::vector<ShownBox> boxes;
    std::vector<QString> file_dialog_start_paths;

private:
    std::deque<std::optional<QString>> file_dialog_answers_;
};

}  // namespace filesend::test_support
