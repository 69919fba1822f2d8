#include "app/app_host.h"
