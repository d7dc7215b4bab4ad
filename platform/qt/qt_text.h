// Texts between the system and Qt: script bytes as shown on screen, what the user types as
// bytes again, and the file-dialog filter notation in Qt's form.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace zr {

// [bytes] as the screen shows them: valid UTF-8 as it stands, any other text read as
// Windows-1252.
QString ShownText(const std::string& bytes);
// ShownText with every line break (CR LF, CR or LF) made one line feed, for texts shown on
// several lines: captions, labels and boxes.
QString ShownLines(const std::string& bytes);
// [text] typed by the user as the bytes the script receives: UTF-8.
std::string TypedText(const QString& text);
// A window caption as Qt shows it literally: "[*]" would otherwise stand for the
// "modified" mark and vanish.
QString LiteralWindowTitle(const QString& title);

// The filter of a file dialog, pairs of a description and its patterns separated by "|"
// ("Text files|*.txt;*.log|All|*.*"), as Qt's name filters, one a pair ("Text files (*.txt
// *.log)", "All (*)"). Patterns are separated by ";"; "*.*" matches every file, as it does
// where scripts come from. A description without patterns filters by itself; an empty
// description shows the patterns.
QStringList QtFileFilters(const std::string& filter);

}  // namespace zr
