#pragma once
// The last-call panel: a static text that expands tabs the way a Windows
// static control does (tab stops every 8 average character widths of its
// font), so the panel's label/value columns line up, and breaks lines at
// blanks when they do not fit. Always plain text.

#include <QLabel>

class CStatusPanel final : public QLabel {
    Q_OBJECT
public:
    explicit CStatusPanel(QWidget* parent = nullptr);

    // Width of one tab stop in pixels for the current font.
    int TabStopWidth() const;
    // The x position (pixels) at which each piece of `line` starts when
    // drawn, pieces being the parts between tabs. For tests and painting.
    QList<int> PieceOffsets(const QString& line) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
