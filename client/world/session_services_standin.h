#pragma once
// Least stand-ins of world-scene services that the shell's problem reports and text tables
// call, until the world scene lands (see session_services_standin.cpp).
