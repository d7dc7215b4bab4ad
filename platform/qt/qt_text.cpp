// Texts between the system and Qt: decoding for the screen, encoding of typed text, and the
// translation of file-dialog filters.
#include "platform/qt/qt_text.h"

#include "platform/common/display_text.h"

namespace zr {

QString ShownText(const std::string& bytes) {
  const std::string utf8 = DisplayText(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ShownLines(const std::string& bytes) {
  QString text = ShownText(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

std::string TypedText(const QString& text) { return text.toUtf8().toStdString(); }

QString LiteralWindowTitle(const QString& title) {
  QString literal = title;
  literal.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  return literal;
}

namespace {

// One pattern list of the filter notation ("*.txt;*.log") as Qt writes it ("*.txt *.log").
QString QtPatterns(const QString& patterns) {
  QStringList out;
  for (const QString& part : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed();
    if (pattern.isEmpty()) continue;
    out << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return out.join(QLatin1Char(' '));
}

}  // namespace

QStringList QtFileFilters(const std::string& filter) {
  const QStringList parts = ShownText(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    QString patterns = QtPatterns(i + 1 < parts.size() ? parts[i + 1] : QString());
    if (patterns.isEmpty()) patterns = QtPatterns(description);
    if (patterns.isEmpty()) continue;
    if (description.isEmpty()) description = patterns;
    // Qt reads the patterns from the last pair of parentheses.
    filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  if (filters.isEmpty()) filters << QStringLiteral("(*)");
  return filters;
}

}  // namespace zr
