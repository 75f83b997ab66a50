# How long the slowest suites run, in seconds, as a sanitizer build's test run beside other work
# took them (suites of 15 s and more). ctest starts the tests of the highest cost first, so that a
# long one is not left to run on its own at the end while the other cores have nothing to do; a
# test's cost is the sum of its suites'. Where ctest has a record of an earlier run
# (Testing/Temporary/CTestCostData.txt) that record counts instead; a fresh clone has none.
# Read by TestSuitesAdd.cmake when ctest starts.
set(vexmara_suite_costs
  RecordingCrash 240
  GnomeRecordingProcess 160
  AgentRoad 138
  RecorderProcess 97
  FramesInFlightExportTest 92
  EditorRoad 79
  AppModelSyncRoadXvfbTest 79
  GnomePortal 78
  JSONDoubleText 75
  WaylandRecordingProcess 68
  Lengths/AppModelStillPrivacyXvfbTest 63
  WindowManagers/RecordingDialogsOnScreen 61
  WindowManagers/RecordingFaultsOnScreen 46
  DemoProjectReading 46
  ExporterTest 40
  AppModelPrivacyRoadXvfbTest 39
  EditorWindow 38
  AppModelRoadXvfbTest 37
  OnDeviceTranscriberTest 35
  Pickers/RecorderWindowManager 32
  ArgumentLimits 29
  FrameRing 26
  DocumentBytes 26
  PlanesOutputExportTest 25
  CameraTextPrivacyAudioInspectors 24
  BlurTaps 24
  ProjectToolsTest 23
  MediaRecorderTest 23
  VoiceIsolator 22
  PreviewRenderThread 22
  AppModelExportPriorityXvfbTest 22
  WindowRaisingXvfb 21
  EditorShots 21
  AppModelExportFailure 21
  AgentQuit 21
  SceneChangeAnalyzerTest 20
  FaceAnalyzerTest 20
  JSONNumberText 19
  PreviewScreenshots 18
  CaptureEngineOwnScreen 17
  AppProcess 16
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
