// The generic plugin the toolkit loads at start; it makes the driver when MIRX_UI_DRIVER names
// a socket.
#include <QGenericPlugin>
#include <QtGlobal>

#include "driver.h"

namespace mirx_driver {

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "mirxdriver.json")

  public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("mirxdriver"), Qt::CaseInsensitive) != 0)
            return nullptr;
        const QString path = qEnvironmentVariable("MIRX_UI_DRIVER");
        if (path.isEmpty()) {
            qWarning("mirxdriver: MIRX_UI_DRIVER names no socket; nothing to drive");
            return nullptr;
        }
        return new Driver(path);
    }
};

}  // namespace mirx_driver

#include "driver_plugin.moc"
