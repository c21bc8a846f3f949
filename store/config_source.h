#ifndef VANTORIX_STORE_CONFIG_SOURCE_H_
#define VANTORIX_STORE_CONFIG_SOURCE_H_

#include <string>

#include "platform/hive_set.h"
#include "store/store_source.h"

namespace vx {

// Chooses, once per run, where the store lives. "<home>/vxsvc.ini" must exist
// for "<home>/vxrun.ini" to be consulted at all; its [Admin] UseIni=1 selects
// INI mode on IniPath (default: the vxsvc.ini path). Otherwise the registry:
// iRegistryTarget in HKLM's Config picks HKCU (0) or HKLM (1); any other value
// leaves the hive unset.
StoreSource ChooseStoreSource(const std::string& home, HiveSet* hives);

// The text naming the source in the start-up debug line.
std::string DescribeStoreSource(const StoreSource& source);

}  // namespace vx

#endif  // VANTORIX_STORE_CONFIG_SOURCE_H_
