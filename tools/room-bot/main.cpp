/*
 * Passes the arguments after the program name to RoomBot and returns its exit code.
 */
#include <string>
#include <vector>

#include "tools/room-bot/RoomBot.h"

int main(int argc, char** argv) {
  return tools::RoomBot::Main(std::vector<std::string>(argv + 1, argv + argc));
}
