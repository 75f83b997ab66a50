# How long the slowest suites run, in seconds, as a sanitizer build's test run on two cores took
# them, each core beside a busy loop (suites of 15 s and more; those that did not run there keep the
# figures of an earlier run beside other work, which came out at the same scale). ctest starts the
# tests of the highest cost first, so that a long one is not left to run on its own at the end while
# the other cores have nothing to do (KernelSetTest, unlisted, ran last and alone for three minutes);
# a test's cost is the sum of its suites'. Where ctest has a record of an earlier run
# (Testing/Temporary/CTestCostData.txt) that record counts instead; a fresh clone has none.
# Read by TestSuitesAdd.cmake when ctest starts.
set(vexmara_suite_costs
  RecordingCrash 253
  AgentRoad 194
  KernelSetTest 190
  AppModelRoadXvfbTest 185
  FrameRing 169
  GnomeRecordingProcess 160
  RecorderProcess 128
  FramesInFlightExportTest 119
  AppModelSyncRoadXvfbTest 103
  WaylandRecordingProcess 98
  WindowManagers/RecordingDialogsOnScreen 83
  EditorRoad 79
  GnomePortal 78
  PlanesOutputExportTest 70
  PreviewRenderThread 69
  JSONDoubleText 58
  BlurTaps 50
  WindowManagers/RecordingFaultsOnScreen 47
  DemoProjectReading 45
  Lengths/AppModelStillPrivacyXvfbTest 44
  AppModelPrivacyRoadXvfbTest 42
  ExporterTest 39
  EditorWindow 38
  AgentQuit 35
  AppModelExportPriorityXvfbTest 30
  DocumentBytes 30
  Pickers/RecorderWindowManager 30
  OnDeviceTranscriberTest 29
  AppModelExportFailure 25
  GLRendererTest 25
  CameraTextPrivacyAudioInspectors 24
  ProjectToolsTest 23
  VoiceIsolator 23
  FaceAnalyzerTest 22
  EditorShots 21
  AudioEnhancer 20
  JSONLongArray 20
  JSONNumberText 19
  KdePortal 19
  MediaRecorderTest 19
  WindowRaisingXvfb 19
  PreviewScreenshots 18
  SceneChangeAnalyzerTest 18
  CaptureEngineOwnScreen 17
  Cases/EdgePlanesTest 17
  AppProcess 16
  ArgumentLimits 16
)
# Suites whose tests mostly wait in real time (on the application they launch and its recordings),
# in that many processes side by side, a test slot of ctest's between them (TestSuitesAdd.cmake);
# their tests make their own X servers and homes. On two busy cores, three tests at once, the agent
# road's process with its neighbours took 108 s of processor (all its programs) in 136 s, the
# killed recordings 99 s in 236 s, the dialogs after a recording with their neighbours 44 s in
# 128 s, the recorder under window managers 3.7 s in 29 s.
set(vexmara_suite_parts
  AgentRoad 3
  RecordingCrash 4
  WindowManagers/RecordingDialogsOnScreen 3
  WindowManagers/RecordingFaultsOnScreen 2
  Pickers/RecorderWindowManager 3
)

# Suites that hold a recorded picture to the moment something was shown on the screen (a window
# flashing as a beep plays): beside other tests a starved screen grab misses that moment by up to a
# second, which says nothing of the recorder's sync. Their entries run with nothing beside them.
set(vexmara_serial_suites
  AppModelSyncRoadXvfbTest
  AppModelSyncKilledTakeXvfbTest
  SinksAtStart/AppModelSyncRoadSinksXvfbTest
  PreviewSyncRoadXvfbTest
)
# And the recorder controller's takes, whose stops join real segments under the sanitizers: beside
# the suite on a busy machine the indicator's stop did not come to rest within a minute.
list(APPEND vexmara_serial_suites RecorderRecording)
