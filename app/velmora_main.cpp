// The driver for the real mouse, found through hidapi.
#include <QApplication>

#include "app/driver_main.h"
#include "device/hidapi_device.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velmora::DriverOptions options;
  options.appFolder = QCoreApplication::applicationDirPath().toStdString();
  options.findMouse = [](velmora::DeviceLink& link) { return velmora::FindMouse(link); };
  return velmora::RunDriver(options);
}
