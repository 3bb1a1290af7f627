#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What one clipboard owner offers: its types (see PasteboardType) and their data.
class PasteboardContents {
public:
    virtual ~PasteboardContents() = default;

    // None when the owner gives no list at all (as opposed to an empty one).
    virtual std::optional<QStringList> types() = 0;
    // The bytes of one type; none when it is not on offer, the owner did not answer in time or the data
    // passed the size limit.
    virtual std::optional<QByteArray> data(const QString& type) = 0;
    // Whether some data() was given up because it passed the size limit.
    virtual bool tooLarge() const { return false; }
};
