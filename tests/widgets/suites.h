#pragma once

// Each runs one Qt Test class and returns its failure count.
int runColorTests(int argc, char* argv[]);
int runProgressBarTests(int argc, char* argv[]);
int runPictureTests(int argc, char* argv[]);
int runCaptionFrameTests(int argc, char* argv[]);
