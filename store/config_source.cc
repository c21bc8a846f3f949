#include "store/config_source.h"

#include "platform/ini_file.h"
#include "store/brell_reg_ini_file.h"
#include "store/number_text.h"
#include "store/safe_store_read.h"
#include "store/value_read.h"

namespace vx {

StoreSource ChooseStoreSource(const std::string& home, HiveSet* hives) {
  StoreSource source;
  source.hives = hives;
  // The home stands for the program's folder, whose text ends in a separator;
  // the file name is appended with one more, as the original path was formed.
  std::string service_ini = home + "/" + "/vxsvc.ini";
  if (IniFile(service_ini).Exists()) {
    IniFile run_ini(home + "/vxrun.ini");
    source.ini_mode = ParseInt32(run_ini.ReadString("Admin", "UseIni", "0")).value_or(0) != 0;
    source.ini_path = run_ini.ReadString("Admin", "IniPath", service_ini);
  }
  if (source.ini_mode) return source;

  StoreSource machine = source;
  machine.hive = Hive::kLocalMachine;
  TBrellRegIniFile store(machine, kRootKey);
  if (!store.has_current_key()) {
    source.hive = Hive::kLocalMachine;
    return source;
  }
  switch (SafeReadValue(store, "Config", values::kRegistryTarget)) {
    case 0:
      source.hive = Hive::kCurrentUser;
      break;
    case 1:
      source.hive = Hive::kLocalMachine;
      break;
    default:
      source.hive = Hive::kNone;
      break;
  }
  return source;
}

std::string DescribeStoreSource(const StoreSource& source) {
  if (source.ini_mode) return "Vantorix INI file: " + source.ini_path;
  if (source.hive == Hive::kNone) return "unknown";
  return std::string(HiveLongName(source.hive)) + "\\" + kRootKey;
}

}  // namespace vx
