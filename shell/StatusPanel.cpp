/*
 * Draws a plain-text label by hand. Tabs jump to stops that are eight average character widths
 * apart, and a word that would run past the right edge moves to a new line. TabStopWidth gives the
 * stop width to both PieceOffsets and paintEvent. PieceOffsets reports where each tab-separated
 * piece starts, without wrapping. paintEvent lays out each text line word by word and stops once a
 * line's top falls below the widget.
 */
#include "shell/StatusPanel.h"

#include <QFontMetrics>
#include <QPainter>

CStatusPanel::CStatusPanel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

int CStatusPanel::TabStopWidth() const {
    // The max(1, ...) keeps the stop width above zero, so the divisions by it below cannot divide
    // by zero; an average width of 7 gives 56 pixels.
    return 8 * std::max(1, QFontMetrics(font()).averageCharWidth());
}

QList<int> CStatusPanel::PieceOffsets(const QString& line) const {
    const QFontMetrics fm(font());
    const int tab = TabStopWidth();
    QList<int> offsets;
    int x = 0;
    const QStringList pieces = line.split('\t');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // This always moves to the next stop strictly right of x. With tab 56, x = 0 goes to 56
        // and x = 56 goes to 112.
        if (i > 0) x = (x / tab + 1) * tab;
        offsets.append(x);
        x += fm.horizontalAdvance(pieces[i]);
    }
    return offsets;
}

void CStatusPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QFontMetrics fm(font());
    const int tab = TabStopWidth();
    const int right = width();
    // Text is drawn at its baseline, so the first line starts one ascent down.
    int y = fm.ascent();
    for (const QString& line : text().split('\n')) {
        int x = 0;
        // Words, blanks and tabs in turn; a word that does not fit starts a new line.
        QString word;
        auto flushWord = [&] {
            if (word.isEmpty()) return;
            const int w = fm.horizontalAdvance(word);
            // The x > 0 test keeps a word wider than the whole widget on its own line instead of
            // wrapping it again and again.
            if (x > 0 && x + w > right) {
                x = 0;
                y += fm.height();
            }
            p.drawText(x, y, word);
            x += w;
            word.clear();
        };
        for (QChar c : line) {
            if (c == '\t') {
                flushWord();
                x = (x / tab + 1) * tab;
            } else if (c == ' ') {
                flushWord();
                x += fm.horizontalAdvance(' ');
            } else {
                word += c;
            }
        }
        flushWord();
        y += fm.height();
        // The loop ends once the next line would start below the widget's bottom edge.
        if (y - fm.ascent() > height()) break;
    }
}
