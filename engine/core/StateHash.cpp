#include "engine/core/StateHash.h"

namespace engine {

void StateHash::AddByte(unsigned char byte) {
  value_ ^= byte;
  value_ *= kPrime;
}

void StateHash::Add(std::string_view text) {
  for (const char c : text)
    AddByte(static_cast<unsigned char>(c));
  AddByte(0xFF);  // never part of UTF-8 text
}

}  // namespace engine
