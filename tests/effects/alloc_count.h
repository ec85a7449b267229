#pragma once
// C++ heap allocations made so far by this test executable (operator new is
// replaced in particles_test.cpp).
long allocation_count();
