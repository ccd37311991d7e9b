#include "net/socket_world.h"

void read_sockets() {}

void process_sockets() {}

void tick_sockets() {}

void write_sockets() {}
