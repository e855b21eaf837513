#include "storage/wiped.h"

#include <QByteArray>
#include <QString>
#include <sodium.h>

void Wipe(std::string& text)
{
    text.resize(text.capacity());
    sodium_memzero(text.data(), text.size());
    text.clear();
}

namespace {

// The buffer's every unit, also the free ones before and after the text.
// Text that lives in the program's read-only data has no buffer to wipe.
template <typename Text> void wipeBuffer(Text& text)
{
    auto& d = text.data_ptr();
    if (d.isMutable() && !d.isShared())
        sodium_memzero(d.data() - d.freeSpaceAtBegin(), std::size_t(d.constAllocatedCapacity()) * sizeof(*d.data()));
    text = Text();
}

} // namespace

void Wipe(QString& text)
{
    wipeBuffer(text);
}

void Wipe(QByteArray& bytes)
{
    wipeBuffer(bytes);
}

WipedString::WipedString(std::string&& taken) noexcept
    : text(std::move(taken))
{
    Wipe(taken);
}

WipedString::WipedString(WipedString&& other) noexcept
    : text(std::move(other.text))
{
    Wipe(other.text);
}

WipedString& WipedString::operator=(WipedString&& other) noexcept
{
    if (this != &other) {
        Wipe(text);
        text = std::move(other.text);
        Wipe(other.text);
    }
    return *this;
}

WipedString::~WipedString()
{
    Wipe(text);
}
