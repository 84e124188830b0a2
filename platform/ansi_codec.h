// The printer code page ("ANSI code page") over iconv, with a check that a text converts without loss.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

class AnsiCodec {
public:
    // Codec for an iconv code-page name such as "CP1252" or "CP936".
    explicit AnsiCodec(QByteArray codePage);

    // The process codec: PRINTER_CODEPAGE when set, else the code page of the system locale
    // (zh_CN CP936, zh_TW/zh_HK CP950, ja CP932, ru/uk/bg CP1251, otherwise CP1252).
    static const AnsiCodec& system();
    // Code page that Windows would use for a locale name such as "zh_CN.UTF-8".
    static QByteArray codePageForLocale(const QString& localeName);
    // The code page system() would choose now, from the environment as it is at this moment (system()
    // itself decides once per process).
    static QByteArray currentSystemCodePage();

    const QByteArray& codePage() const { return codePage_; }

    // The bytes of the text, or nothing when a character has no form in the code page.
    std::optional<QByteArray> encode(const QString& text) const;
    // The bytes of the text; characters without a form become '?'. For display and logs only.
    QByteArray encodeLossy(const QString& text) const;
    bool canEncode(const QString& text) const { return encode(text).has_value(); }
    // Text of the bytes; undecodable bytes become U+FFFD.
    QString decode(const QByteArray& bytes) const;

private:
    QByteArray codePage_;
};

}  // namespace platform
