// Another process for the instance tests.
//   instance_probe <folder> acquire          exit 0 when the lock was taken, 1 when held elsewhere
//   instance_probe <folder> hold             takes the lock, listens, prints "ready" and each command
//                                            word it receives, until its standard input closes
//   instance_probe <folder> send <word>      exit 0 when the running instance took "activate" or "exit"
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/instance/instance.h"

using kestry::platform::InstanceCommand;

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    auto instance = kestry::platform::MakeInstance(argv[1]);
    const std::string mode = argv[2];
    if (mode == "acquire") return instance->Acquire() ? 0 : 1;
    if (mode == "send" && argc == 4) {
        const std::string word = argv[3];
        return instance->Send(word == "exit" ? InstanceCommand::ExitRequest : InstanceCommand::Activate) ? 0 : 1;
    }
    if (mode == "hold") {
        if (!instance->Acquire()) return 1;
        const bool listening = instance->Listen([](InstanceCommand c) {
            std::printf("%s\n", c == InstanceCommand::Activate ? "activate" : "exit");
            std::fflush(stdout);
        });
        if (!listening) return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        char buf[64];
        while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
        }
        return 0;
    }
    return 2;
}
