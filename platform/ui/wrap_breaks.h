// A display box keeps a long paragraph as pieces of a few wrapped lines each: the breaks between
// the pieces are its own, not the text's. What the box holds is its document read with those
// breaks left out. Header-only, so that whatever reads a box from outside (a test driver in the
// program's process) reads it the same way.
#pragma once

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace mirx::ui {

// The user state of a block that ends at such a break.
inline constexpr int kWrapBreakState = 0x57524150;

// The text between two positions of the document, the wrap breaks left out.
inline QString HeldText(const QTextDocument* document, int from, int to) {
    QString text;
    for (QTextBlock b = document->findBlock(from); b.isValid() && b.position() <= to;
         b = b.next()) {
        const int start = b.position();
        const int end = start + b.length() - 1;  // where the block's break (or the end) lies
        const int first = std::max(from, start);
        const int last = std::min(to, end);
        if (last > first)
            text += b.text().mid(first - start, last - first);
        if (end < to && b.next().isValid() && b.userState() != kWrapBreakState)
            text += QLatin1Char('\n');
    }
    return text;
}

inline QString HeldText(const QTextDocument* document) {
    return HeldText(document, 0, document->characterCount() - 1);
}

}  // namespace mirx::ui
