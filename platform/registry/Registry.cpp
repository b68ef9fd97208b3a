#include "platform/registry/Registry.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

namespace registry
{

namespace
{

// Names pass through our own escaping before QSettings sees them, because QSettings takes "/"
// and "\" in a name as group separators: "%" "/" "\" become "%25" "%2F" "%5C". An escaped name
// never holds "%%", so names with "%%" are free for our own marks:
// - every key carries the empty value "%%key", so a key without values still exists;
// - the default value of a key (empty value name) is stored as "%%default".
const QString kKeyMark = QStringLiteral("%%key");
const QString kDefaultValue = QStringLiteral("%%default");

// A text value that starts with one of these prefixes is stored behind "sz:", so that a DWORD
// ("dword:0000000a", as in a registry export) and a text can always be told apart.
const QString kDwordPrefix = QStringLiteral("dword:");
const QString kTextPrefix = QStringLiteral("sz:");

QString escapeName(const QString &name)
{
    if (name.isEmpty())
        return kDefaultValue;
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString unescapeName(const QString &stored)
{
    if (stored == kDefaultValue)
        return QString();
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size() && isHex(stored[i + 1]) &&
            isHex(stored[i + 2])) {
            out += QChar(stored.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
            continue;
        }
        out += stored[i];
    }
    return out;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

QStringList splitPath(const QString &keyPath)
{
    return keyPath.split(u'\\', Qt::SkipEmptyParts);
}

QString joinGroup(const QString &group, const QString &name)
{
    return group.isEmpty() ? name : group + u'/' + name;
}

// The stored child group or key of `group` whose name matches `name` without regard to case.
QString findChild(QSettings &s, const QString &group, const QString &name, bool keys)
{
    s.beginGroup(group);
    const QStringList children = keys ? s.childKeys() : s.childGroups();
    s.endGroup();
    for (const QString &child : children) {
        if (keys && child == kKeyMark)
            continue;
        if (sameName(unescapeName(child), name))
            return child;
    }
    return QString();
}

// The group path of an existing key, or nothing.
std::optional<QString> findKey(QSettings &s, const QString &keyPath)
{
    QString group;
    for (const QString &part : splitPath(keyPath)) {
        const QString child = findChild(s, group, part, false);
        if (child.isEmpty())
            return std::nullopt;
        group = joinGroup(group, child);
    }
    return group;
}

// The group path of a key, created with every missing parent.
QString makeKey(QSettings &s, const QString &keyPath)
{
    QString group;
    for (const QString &part : splitPath(keyPath)) {
        QString child = findChild(s, group, part, false);
        if (child.isEmpty())
            child = escapeName(part);
        group = joinGroup(group, child);
        const QString mark = joinGroup(group, kKeyMark);
        if (!s.contains(mark))
            s.setValue(mark, QString());
    }
    return group;
}

struct StoredValue {
    bool isDword = false;
    qint32 dword = 0;
    QString text;
};

StoredValue decodeValue(const QVariant &v)
{
    StoredValue out;
    // A value written by hand with an unquoted comma comes back as a list: join it again.
    QString t = v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
    if (t.startsWith(kDwordPrefix)) {
        bool ok = false;
        const quint32 n = t.mid(kDwordPrefix.size()).toUInt(&ok, 16);
        if (ok) {
            out.isDword = true;
            out.dword = static_cast<qint32>(n);
            out.text = QString::number(out.dword);
            return out;
        }
    }
    if (t.startsWith(kTextPrefix))
        t = t.mid(kTextPrefix.size());
    out.text = t;
    return out;
}

QString encodeText(const QString &text)
{
    if (text.startsWith(kDwordPrefix) || text.startsWith(kTextPrefix))
        return kTextPrefix + text;
    return text;
}

QString encodeDword(qint32 value)
{
    return kDwordPrefix +
           QStringLiteral("%1").arg(static_cast<quint32>(value), 8, 16, QLatin1Char('0'));
}

bool commit(QSettings &s)
{
    s.sync();
    return s.status() == QSettings::NoError;
}

// Opens the file of a root; the folder is made when it is missing.
class Hive
{
public:
    explicit Hive(Root root) : settings_(prepare(root), QSettings::IniFormat) {}
    QSettings &operator*() { return settings_; }

private:
    static QString prepare(Root root)
    {
        QDir().mkpath(configFolder());
        return rootFile(root);
    }
    QSettings settings_;
};

std::optional<StoredValue> readValue(Root root, const QString &keyPath, const QString &valueName)
{
    Hive hive(root);
    QSettings &s = *hive;
    const auto group = findKey(s, keyPath);
    if (!group)
        return std::nullopt;
    const QString key = findChild(s, *group, valueName, true);
    if (key.isEmpty())
        return std::nullopt;
    return decodeValue(s.value(joinGroup(*group, key)));
}

bool writeValue(Root root, const QString &keyPath, const QString &valueName, const QString &stored)
{
    Hive hive(root);
    QSettings &s = *hive;
    const QString group = makeKey(s, keyPath);
    QString key = findChild(s, group, valueName, true);
    if (key.isEmpty())
        key = escapeName(valueName);
    s.setValue(joinGroup(group, key), stored);
    return commit(s);
}

QString sectionPath(const QString &section)
{
    return QString::fromLatin1(kProgramArea) + u'\\' + section;
}

} // namespace

QString configFolder()
{
    const QString fromEnv = qEnvironmentVariable("VELMORA_CONFIG_HOME");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QDir::homePath() + QStringLiteral("/.config/Velmora");
}

QString rootFile(Root root)
{
    return configFolder() + (root == Root::CurrentUser ? QStringLiteral("/HKEY_CURRENT_USER.ini")
                                                       : QStringLiteral("/HKEY_LOCAL_MACHINE.ini"));
}

QString getSetting(const QString &section, const QString &key, const QString &defaultValue)
{
    const auto v = readValue(Root::CurrentUser, sectionPath(section), key);
    return v ? v->text : defaultValue;
}

bool saveSetting(const QString &section, const QString &key, const QString &value)
{
    return writeString(Root::CurrentUser, sectionPath(section), key, value);
}

void deleteSetting(const QString &section, const QString &key)
{
    if (key.isEmpty())
        deleteKey(Root::CurrentUser, sectionPath(section));
    else
        deleteValue(Root::CurrentUser, sectionPath(section), key);
}

QList<QPair<QString, QString>> getAllSettings(const QString &section)
{
    QList<QPair<QString, QString>> out;
    Hive hive(Root::CurrentUser);
    QSettings &s = *hive;
    const auto group = findKey(s, sectionPath(section));
    if (!group)
        return out;
    s.beginGroup(*group);
    for (const QString &k : s.childKeys()) {
        if (k != kKeyMark)
            out.append({unescapeName(k), decodeValue(s.value(k)).text});
    }
    s.endGroup();
    return out;
}

bool settingExists(const QString &section, const QString &key)
{
    return valueExists(Root::CurrentUser, sectionPath(section), key);
}

bool keyExists(Root root, const QString &keyPath)
{
    Hive hive(root);
    return findKey(*hive, keyPath).has_value();
}

bool createKey(Root root, const QString &keyPath)
{
    Hive hive(root);
    makeKey(*hive, keyPath);
    return commit(*hive);
}

bool deleteKey(Root root, const QString &keyPath)
{
    Hive hive(root);
    QSettings &s = *hive;
    const auto group = findKey(s, keyPath);
    if (!group || group->isEmpty())
        return false;
    s.remove(*group);
    return commit(s);
}

QStringList subKeys(Root root, const QString &keyPath)
{
    QStringList out;
    Hive hive(root);
    QSettings &s = *hive;
    const auto group = findKey(s, keyPath);
    if (!group)
        return out;
    s.beginGroup(*group);
    for (const QString &g : s.childGroups())
        out.append(unescapeName(g));
    s.endGroup();
    return out;
}

QStringList valueNames(Root root, const QString &keyPath)
{
    QStringList out;
    Hive hive(root);
    QSettings &s = *hive;
    const auto group = findKey(s, keyPath);
    if (!group)
        return out;
    s.beginGroup(*group);
    for (const QString &k : s.childKeys()) {
        if (k != kKeyMark)
            out.append(unescapeName(k));
    }
    s.endGroup();
    return out;
}

bool valueExists(Root root, const QString &keyPath, const QString &valueName)
{
    return readValue(root, keyPath, valueName).has_value();
}

std::optional<QString> readString(Root root, const QString &keyPath, const QString &valueName)
{
    const auto v = readValue(root, keyPath, valueName);
    if (!v || v->isDword)
        return std::nullopt;
    return v->text;
}

std::optional<qint32> readDword(Root root, const QString &keyPath, const QString &valueName)
{
    const auto v = readValue(root, keyPath, valueName);
    if (!v || !v->isDword)
        return std::nullopt;
    return v->dword;
}

bool writeString(Root root, const QString &keyPath, const QString &valueName, const QString &value)
{
    return writeValue(root, keyPath, valueName, encodeText(value));
}

bool writeDword(Root root, const QString &keyPath, const QString &valueName, qint32 value)
{
    return writeValue(root, keyPath, valueName, encodeDword(value));
}

bool deleteValue(Root root, const QString &keyPath, const QString &valueName)
{
    Hive hive(root);
    QSettings &s = *hive;
    const auto group = findKey(s, keyPath);
    if (!group)
        return false;
    const QString key = findChild(s, *group, valueName, true);
    if (key.isEmpty())
        return false;
    s.remove(joinGroup(*group, key));
    return commit(s);
}

} // namespace registry
