/*
 * Asks the system for both ids at each call.
 */
#include "platform/own_process.h"

#include <unistd.h>

namespace vx {

OwnProcess CurrentProcess() { return OwnProcess{::getpid(), ::getpgrp()}; }

}  // namespace vx
