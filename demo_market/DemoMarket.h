// The demo marketplace: serves, on a loopback port, the pages and answers the program relies on.
// (Filled in by the platform work; this header is the public entry.)
#pragma once
