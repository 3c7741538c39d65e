#include "Platform/ContactStore.h"

#include <QStringList>
#include <QUuid>

namespace tandrel {

QString ContactLabel::localized(const QString& label)
{
    static const std::pair<const QString*, const char*> words[] {
        { &home, "home" },
        { &work, "work" },
        { &other, "other" },
        { &mobile, "mobile" },
        { &main, "main" },
        { &iPhone, "iPhone" },
        { &homePage, "home page" },
    };
    for (const auto& [constant, word] : words) {
        if (label == *constant)
            return QString::fromLatin1(word);
    }
    return label;
}

Contact Contact::newPerson()
{
    Contact contact;
    contact.identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return contact;
}

QString ContactFormatter::fullName(const Contact& contact)
{
    QStringList names;
    for (const QString* name : { &contact.givenName, &contact.middleName, &contact.familyName }) {
        if (!name->isEmpty())
            names << *name;
    }
    return names.join(QLatin1Char(' '));
}

ContactStore::~ContactStore() = default;

} // namespace tandrel
