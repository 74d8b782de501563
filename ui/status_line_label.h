#pragma once
// A one-line label holding a file's name, such as the status bar's text or
// the saved file's row: where it is too narrow for all of it, it keeps the
// text around the name whole and cuts the name in its middle, so that both
// its start and its extension show. It is as high as its text's ink, so that
// underscores and descenders are never clipped.

#include <QLabel>
#include <QSize>
#include <QString>

class QResizeEvent;

namespace filesend {

class StatusLineLabel final : public QLabel {
public:
    explicit StatusLineLabel(QWidget* parent = nullptr);

    // line: the whole text; name: a part of it that may be cut (empty, or
    // not in it: nothing is cut). The tooltip holds the whole line.
    void set_line(const QString& line, const QString& name);
    const QString& line() const { return line_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString line_;
    QString name_;
    qsizetype name_at_ = -1;
};

}  // namespace filesend
