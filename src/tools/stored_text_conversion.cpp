/*
 * Wraps the platform's text conversions as the encoder and decoder that the import and export code
 * takes, refusing text that would not come through the conversion intact.
 */
#include "tools/stored_text_conversion.h"

#include "platform/text.h"

StoredTextEncoder PlatformStoredTextEncoder()
{
    return [](const QString& text, QString* unheld) -> std::optional<std::string> {
        // Text holding a character the stored code page cannot keep is refused, and that character
        // is handed back when the caller asks for it.
        const QString first = firstUnheldCharacter(text);
        if (!first.isEmpty()) {
            if (unheld)
                *unheld = first;
            return std::nullopt;
        }
        return fromUiText(text);
    };
}

StoredTextDecoder PlatformStoredTextDecoder()
{
    return [](const std::string& bytes) -> std::optional<QString> {
        QString text = toUiText(bytes);
        // Bytes that are no character come back as lone surrogates.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A valid surrogate pair is passed over as one character; any other surrogate refuses
            // the whole text.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return std::nullopt;
        }
        return text;
    };
}
