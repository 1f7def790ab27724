/*
 * Resolves delivered files through GetProjectDir, so a ProgramDir alive at the time redirects
 * them, and parses the resource file with Qt's JSON classes. The lookups scan the "panels" array,
 * and each panel's "controls" array, in order, and return the first match by "resource" or "id",
 * or an empty object when none matches. A missing key reads as an empty array, so an empty
 * document gives empty results everywhere.
 */
#include "tests/support/resource_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include "platform/utility/utility.h"

namespace mirx_test {

std::string DeliveredFile(const std::string& name) {
    char dir[MAX_PATHNAME_LEN];
    char path[MAX_PATHNAME_LEN];
    GetProjectDir(dir);
    MakePathname(dir, name.c_str(), path);
    return path;
}

QJsonObject LoadResourceFile(const std::string& name) {
    const std::string path = DeliveredFile(name);
    QFile f(QString::fromStdString(path));
    // A failed open is recorded as a test failure but does not stop the test: the empty read
    // parses to an empty object, and later lookups then find nothing.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonObject FindPanel(const QJsonObject& uir, int resource) {
    for (const auto& p : uir["panels"].toArray()) {
        // A missing or non-numeric "resource" reads as 0, so such a panel matches resource 0.
        if (p.toObject()["resource"].toInt() == resource)
            return p.toObject();
    }
    return {};
}

QJsonObject FindControl(const QJsonObject& panel, int id) {
    for (const auto& c : panel["controls"].toArray()) {
        if (c.toObject()["id"].toInt() == id)
            return c.toObject();
    }
    return {};
}

std::string WithoutPanel(const QJsonObject& uir, int resource) {
    QJsonArray panels;
    for (const auto& p : uir["panels"].toArray()) {
        if (p.toObject()["resource"].toInt() != resource)
            panels.append(p);
    }
    // Every other top-level key is kept; only the panel list is replaced.
    QJsonObject without = uir;
    without["panels"] = panels;
    return QJsonDocument(without).toJson().toStdString();
}

std::set<std::string> CallbackNames(const QJsonObject& uir) {
    std::set<std::string> named;
    for (const auto& p : uir["panels"].toArray()) {
        const QJsonObject panel = p.toObject();
        // The result is a set, so a callback shared by several panels or controls appears once.
        if (panel.contains("callback"))
            named.insert(panel["callback"].toString().toStdString());
        for (const auto& c : panel["controls"].toArray()) {
            const QJsonObject ctrl = c.toObject();
            if (ctrl.contains("callback"))
                named.insert(ctrl["callback"].toString().toStdString());
        }
    }
    return named;
}

}  // namespace mirx_test
