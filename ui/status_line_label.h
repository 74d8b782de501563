#pragma once
// The status bar's text: a line led by a file's name that, where the bar is
// too narrow for all of it, keeps what follows the name whole and cuts the
// name in its middle, so that both its start and its extension show.

#include <QLabel>
#include <QString>

class QResizeEvent;

namespace filesend {

class StatusLineLabel final : public QLabel {
public:
    explicit StatusLineLabel(QWidget* parent = nullptr);

    // line: the whole text; name: what leads it and may be cut (empty, or
    // not leading it: nothing is cut). The tooltip holds the whole line.
    void set_line(const QString& line, const QString& name);
    const QString& line() const { return line_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString line_;
    QString name_;
};

}  // namespace filesend
