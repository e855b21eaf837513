#pragma once

#include <QLatin1String>
#include <QStringView>
#include <initializer_list>

// Reads a file name of a fixed shape from both ends, part by part. Names are
// told apart by hand rather than by regular expressions, so that a start
// that only looks at a folder loads no pattern engine. Case counts; a digit
// is an ASCII digit.
class NameReader {
public:
    explicit NameReader(QStringView name)
        : rest_(name)
    {
    }

    // The part that is still unread.
    QStringView rest() const { return rest_; }
    bool atEnd() const { return rest_.isEmpty(); }

    // Reads `text` at the front (the back); false, reading nothing, when it is not there.
    bool take(QLatin1String text) { return consumeFront(rest_.startsWith(text) ? text.size() : -1); }
    bool takeBack(QLatin1String text) { return consumeBack(rest_.endsWith(text) ? text.size() : -1); }

    // Reads the first of `texts` found at the front (the back).
    bool takeOneOf(std::initializer_list<QLatin1String> texts)
    {
        for (const QLatin1String text : texts) {
            if (take(text))
                return true;
        }
        return false;
    }
    bool takeBackOneOf(std::initializer_list<QLatin1String> texts)
    {
        for (const QLatin1String text : texts) {
            if (takeBack(text))
                return true;
        }
        return false;
    }

    // Reads the rest when it is nothing or a copy's number: ".N".
    bool takeCopyNumberToEnd()
    {
        if (atEnd())
            return true;
        if (!rest_.startsWith(QLatin1Char('.')) || !allDigits(rest_.mid(1)))
            return false;
        rest_ = QStringView();
        return true;
    }

    // Reads `c` at the back.
    bool takeBack(QChar c) { return consumeBack(rest_.endsWith(c) ? 1 : -1); }

    // Reads exactly `count` digits at the front; an empty view when they are not there.
    QStringView takeDigits(qsizetype count) { return front(count, digitsAtFront() >= count); }
    // Reads every digit at the front (the back): one at least, else an empty view.
    QStringView takeSomeDigits() { return front(digitsAtFront(), digitsAtFront() > 0); }
    QStringView takeBackSomeDigits() { return back(digitsAtBack(), digitsAtBack() > 0); }

    // Reads a date written YYYY-MM-DD at the front (the back); an empty view when there is none.
    QStringView takeDate() { return front(DateLength, isDate(rest_.left(DateLength))); }
    QStringView takeBackDate() { return back(DateLength, isDate(rest_.right(DateLength))); }

    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
    // Whether `text` is not empty and `test` holds for each of its characters.
    template <typename Test>
    static bool allAre(QStringView text, Test test)
    {
        for (const QChar c : text) {
            if (!test(c))
                return false;
        }
        return !text.isEmpty();
    }
    static bool allDigits(QStringView text) { return allAre(text, isDigit); }

private:
    static constexpr qsizetype DateLength = 10;

    static bool isDate(QStringView text)
    {
        return text.size() == DateLength && allDigits(text.left(4)) && text[4] == QLatin1Char('-')
            && allDigits(text.mid(5, 2)) && text[7] == QLatin1Char('-') && allDigits(text.mid(8, 2));
    }

    qsizetype digitsAtFront() const
    {
        qsizetype n = 0;
        while (n < rest_.size() && isDigit(rest_[n]))
            ++n;
        return n;
    }
    qsizetype digitsAtBack() const
    {
        qsizetype n = 0;
        while (n < rest_.size() && isDigit(rest_[rest_.size() - 1 - n]))
            ++n;
        return n;
    }

    bool consumeFront(qsizetype n)
    {
        if (n < 0)
            return false;
        rest_ = rest_.mid(n);
        return true;
    }
    bool consumeBack(qsizetype n)
    {
        if (n < 0)
            return false;
        rest_.chop(n);
        return true;
    }
    // The first (last) `length` characters, read, when `ok`; an empty view otherwise.
    QStringView front(qsizetype length, bool ok)
    {
        const QStringView part = rest_.left(length);
        return ok && consumeFront(length) ? part : QStringView();
    }
    QStringView back(qsizetype length, bool ok)
    {
        const QStringView part = rest_.right(length);
        return ok && consumeBack(length) ? part : QStringView();
    }

    QStringView rest_;
};
