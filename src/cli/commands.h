#pragma once

#include <QStringList>

class QTextStream;

// Exit statuses of the command line.
enum CliStatus : int { ExitDone = 0, ExitFailure = 1, ExitUsage = 2, ExitStopped = 130 };

// Each takes the arguments after its own name.
int cmdList(const QStringList &args);
int cmdScan(const QStringList &args);
int cmdGet(const QStringList &args);
int cmdShow(const QStringList &args);
int cmdContinue(const QStringList &args);
int cmdTick(const QStringList &args);
int cmdBig(const QStringList &args);
int cmdDelete(const QStringList &args);

// The value of `get --render WORD` (off, auto, always), or -1 for any other word.
int renderPagesOf(const QString &word);

class Settings;
// A stored search that runs page scripts needs the application the renderer
// runs in, and only the program's start can choose its application: true
// when this run of the program has not got one and has not tried yet.
bool needsRenderRestart(const Settings &settings);
// Runs the program again, with the same arguments, in that application;
// returns only when it could not (the search then runs without rendering).
// Whatever the command holds open must be let go first.
void restartToRender();

// Says on standard error what is wrong, in one line, and where the command's
// help is; returns ExitUsage.
int usageError(const QString &message);
// The same for an option the command does not know, naming the one meant
// when it is near.
int unknownOption(const QString &option);
