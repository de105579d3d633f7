#include "demo_market/DemoMarket.h"
