// sonaro-play: the commands of sonaro-cli that play (ports, play, render), in a
// program of their own that links the outputs. sonaro-cli runs it with its own
// arguments; run directly it takes the same command line.
#include <string>

#include "Cli.h"

namespace sonaro::cli {
int CmdPorts(const Context& ctx);
int CmdPlay(const Context& ctx);
int CmdRender(const Context& ctx);
}  // namespace sonaro::cli

using namespace sonaro::cli;

int main(int argc, char** argv) {
    Context ctx;
    std::string command;
    const int done = ParseCommandLine(argc, argv, ctx, command);
    if (done >= 0) return done;
    if (command == "ports") return CmdPorts(ctx);
    if (command == "play") return CmdPlay(ctx);
    if (command == "render") return CmdRender(ctx);
    return Usage("sonaro-play runs ports, play and render; " + command + " is a command of sonaro-cli");
}
