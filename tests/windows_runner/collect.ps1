# Gathers what the artifact keeps besides the rows: a support file exported by the console program
# and the programs' run logs (that export's own included). Exits 1 when either is missing.
#
#   collect.ps1 -Logs DIR -Deploy PROGRAM[,...] -ProgramLogs DIR [-UnderWine]
param(
    [Parameter(Mandatory)] [string] $Logs,
    [Parameter(Mandatory)] [string[]] $Deploy,
    # Where the programs wrote their run logs.
    [Parameter(Mandatory)] [string] $ProgramLogs,
    # The program then names files by Wine's drive Z:.
    [switch] $UnderWine
)
. (Join-Path $PSScriptRoot 'rows.ps1')
$step = 'collect'
$null = New-Item -ItemType Directory -Force -Path $Logs
$support = [IO.Path]::GetFullPath((Join-Path $Logs 'support.zip'))
$named = if ($UnderWine) { 'Z:' + $support.Replace('/', '\') } else { $support }
$result = Invoke-Tool -Command $Deploy -Arguments @('export-support', '--out', $named) -TimeoutSeconds 300
Test-Row -Logs $Logs -Step $step -Name 'export-support exit code' -Expected 0 -Actual $result.Code
Test-Row -Logs $Logs -Step $step -Name 'support file written' -Expected $true -Actual (Test-Path -LiteralPath $support)
$copied = Join-Path $Logs 'program-logs'
if (Test-Path -LiteralPath $ProgramLogs) { Copy-Item -LiteralPath $ProgramLogs -Destination $copied -Recurse -Force }
Test-Row -Logs $Logs -Step $step -Name 'run logs kept' -Expected $true `
    -Actual (@(Get-ChildItem -LiteralPath $copied -Filter 'install_*.log' -File -ErrorAction SilentlyContinue).Count -gt 0)
exit $(if ((Get-FailedRowCount $Logs $step) -eq 0) { 0 } else { 1 })
