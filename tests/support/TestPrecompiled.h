// TestPrecompiled.h
//
// The headers nearly every test includes, precompiled once for all the test
// executables so that each test file does not parse them again.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <Poco/File.h>
#include <Poco/Path.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "util/GenericTreeElement.h"
