#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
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

// The group path of a key, created with every missing parent (marked, where keys carry marks).
QString makeKey(QSettings &s, const QString &keyPath, bool marks)
{
    QString group;
    for (const QString &part : splitPath(keyPath)) {
        QString child = findChild(s, group, part, false);
        if (child.isEmpty())
            child = escapeName(part);
        group = joinGroup(group, child);
        const QString mark = joinGroup(group, kKeyMark);
        if (marks && !s.contains(mark))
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

// Where a key lives: the program's own area (HKEY_CURRENT_USER\<kProgramArea>) is the file
// Velmora.conf, its sections plain INI groups, with no key marks (a section exists while it
// holds a value); every other key is a group path in the root's file, with its key mark.
struct Place {
    QString file;
    QString keyPath; // within that file
    bool marks = true;
};

Place place(Root root, const QString &keyPath)
{
    const QString area = QString::fromLatin1(kProgramArea);
    if (root == Root::CurrentUser) {
        const QStringList parts = splitPath(keyPath), areaParts = splitPath(area);
        bool inArea = parts.size() >= areaParts.size();
        for (qsizetype i = 0; inArea && i < areaParts.size(); ++i)
            inArea = sameName(parts[i], areaParts[i]);
        if (inArea)
            return {programFile(), parts.mid(areaParts.size()).join(u'\\'), false};
    }
    return {rootFile(root), keyPath, true};
}

// Copies every value under `group` of the old file into the new one, keeping the group path.
void copyGroup(QSettings &from, QSettings &to, const QString &group, const QString &target)
{
    from.beginGroup(group);
    const QStringList keys = from.childKeys(), groups = from.childGroups();
    from.endGroup();
    for (const QString &k : keys)
        if (k != kKeyMark)
            to.setValue(joinGroup(target, k), from.value(joinGroup(group, k)));
    for (const QString &g : groups)
        copyGroup(from, to, joinGroup(group, g), joinGroup(target, g));
}

// Moves the program's area out of the root file of an older version into Velmora.conf, once:
// the new file is written whole first, and only then is the area dropped from the old one.
void migrateProgramArea()
{
    if (QFileInfo::exists(programFile()) || !QFileInfo::exists(rootFile(Root::CurrentUser)))
        return;
    QSettings old(rootFile(Root::CurrentUser), QSettings::IniFormat);
    const auto area = findKey(old, QString::fromLatin1(kProgramArea));
    if (!area)
        return;
    {
        QSettings conf(programFile(), QSettings::IniFormat);
        copyGroup(old, conf, *area, QString());
        if (!commit(conf))
            return;
    }
    old.remove(*area);
    commit(old);
}

// Opens the file of a key; the folder is made when it is missing.
class Hive
{
public:
    explicit Hive(const Place &p) : marks_(p.marks), settings_(prepare(p), QSettings::IniFormat) {}
    QSettings &operator*() { return settings_; }
    bool marks() const { return marks_; }

private:
    static QString prepare(const Place &p)
    {
        QDir().mkpath(configFolder());
        if (!p.marks)
            migrateProgramArea();
        return p.file;
    }
    bool marks_;
    QSettings settings_;
};

std::optional<StoredValue> readValue(Root root, const QString &keyPath, const QString &valueName)
{
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
    if (!group)
        return std::nullopt;
    const QString key = findChild(s, *group, valueName, true);
    if (key.isEmpty())
        return std::nullopt;
    return decodeValue(s.value(joinGroup(*group, key)));
}

bool writeValue(Root root, const QString &keyPath, const QString &valueName, const QString &stored)
{
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const QString group = makeKey(s, p.keyPath, p.marks);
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

QString programFile()
{
    return configFolder() + QStringLiteral("/Velmora.conf");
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
    const Place p = place(Root::CurrentUser, sectionPath(section));
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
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
    const Place p = place(root, keyPath);
    Hive hive(p);
    return findKey(*hive, p.keyPath).has_value();
}

bool createKey(Root root, const QString &keyPath)
{
    const Place p = place(root, keyPath);
    Hive hive(p);
    makeKey(*hive, p.keyPath, p.marks);
    return commit(*hive);
}

bool deleteKey(Root root, const QString &keyPath)
{
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
    if (!group || group->isEmpty())
        return false;
    s.remove(*group);
    return commit(s);
}

QStringList subKeys(Root root, const QString &keyPath)
{
    QStringList out;
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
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
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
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
    const Place p = place(root, keyPath);
    Hive hive(p);
    QSettings &s = *hive;
    const auto group = findKey(s, p.keyPath);
    if (!group)
        return false;
    const QString key = findChild(s, *group, valueName, true);
    if (key.isEmpty())
        return false;
    s.remove(joinGroup(*group, key));
    return commit(s);
}

} // namespace registry
